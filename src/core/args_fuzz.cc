// Feeds arbitrary request bodies through the argument reader of every command's arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto parsed = dovro::ParseArgs(body);
  // A body that does not parse leaves no document to read, so the run ends here.
  if (!parsed) return 0;
  const dovro::ArgReader save("save_vault_file", parsed.value());
  // Members are read only from a record that ObjectArg accepted. Results are discarded: an error
  // is a valid outcome, and only a crash or a sanitizer report counts.
  if (auto payload = save.ObjectArg("payload")) {
    (void)save.StringMember("payload", *payload.value(), "filename");
    (void)save.StringMember("payload", *payload.value(), "text");
  }
  (void)dovro::ArgReader("copy_to_clipboard", parsed.value()).StringArg("text");
  return 0;
}
