// Feeds arbitrary request bodies through the argument reader of every command's arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "core/args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto parsed = dovro::parse_args(body);
  auto* doc = std::get_if<dovro::ArgsDoc>(&parsed);
  if (!doc) return 0;
  const dovro::ArgReader save("save_vault_file", *doc);
  auto payload = save.object_arg("payload");
  if (auto* record = std::get_if<const nlohmann::json*>(&payload)) {
    (void)save.string_member("payload", **record, "filename");
    (void)save.string_member("payload", **record, "text");
  }
  (void)dovro::ArgReader("copy_to_clipboard", *doc).string_arg("text");
  return 0;
}
