#include "core/permissions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dovro {
namespace {

// The refusal text, or nothing when the call may go on.
std::optional<std::string> Refusal(std::string_view command, bool answers) {
  Status permitted = Authorize(command, answers);
  if (permitted) return std::nullopt;
  return permitted.error().message;
}

TEST(Permissions, EmptyGrantSetLetsOnlyApplicationCommandsThrough) {
  struct Case {
    std::string name;
    bool answers;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"save_vault_file", true, {}},
      {"pick_vault_file", true, {}},
      {"copy_to_clipboard", true, {}},
      {"set_unkept_vault", true, {}},
      {"save_vault_files", false, "Command save_vault_files not found"},
      {"Save_Vault_File", false, "Command Save_Vault_File not found"},
      {"", false, "Command  not found"},
      {"nosuch:thing", false, "Command nosuch:thing not found"},
      {"window:close", false, "Command window:close not allowed by ACL"},
      {"window:set_size", false, "Command window:set_size not allowed by ACL"},
      {"window:set_position", false, "Command window:set_position not allowed by ACL"},
      {"dialog:message", false, "Command dialog:message not allowed by ACL"},
      {"dialog:confirm", false, "Command dialog:confirm not allowed by ACL"},
      {"clipboard:read_text", false, "Command clipboard:read_text not allowed by ACL"},
      {"clipboard:write_text", false, "Command clipboard:write_text not allowed by ACL"},
      {"event:listen", false, "Command event:listen not allowed by ACL"},
      {"webview:print", false, "Command webview:print not allowed by ACL"},
      {"window:no_such_command", false, "Command window:no_such_command not allowed by ACL"},
      {"core:default", false, "Command core:default not allowed by ACL"},
      {"tray:new", false, "Command tray:new not allowed by ACL"},
      // A facility's name stays refused even were the handler to answer it.
      {"window:close", true, "Command window:close not allowed by ACL"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.name, c.answers), c.refusal) << c.name;
}

}  // namespace
}  // namespace dovro
