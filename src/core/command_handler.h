#pragma once

#include <string>
#include <string_view>

#include "core/commands.h"

namespace dovro {

// The application's one handler: answers exactly `save_vault_file`, `pick_vault_file`,
// `copy_to_clipboard`, `copy_secret_to_clipboard`, `set_unkept_vault`, `set_typed_message` and
// `print_page`, case-sensitively.
class CommandHandler {
 public:
  explicit CommandHandler(CommandHost host) : host_(std::move(host)) {}

  static bool Answers(std::string_view name);

  // Reads the command's arguments from `body` and runs it. Argument errors reply at once and
  // nothing else happens: no dialog, no file, no clipboard.
  void Call(std::string_view name, std::string_view body, Reply reply) const;

 private:
  CommandHost host_;
};

}  // namespace dovro
