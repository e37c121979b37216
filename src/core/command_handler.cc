#include "core/command_handler.h"

#include "core/args.h"

namespace dovro {
namespace {

constexpr std::string_view kSave = "save_vault_file";
constexpr std::string_view kPick = "pick_vault_file";
constexpr std::string_view kCopy = "copy_to_clipboard";

template <typename T>
bool failed(const Result<T>& v, const Reply& reply) {
  if (v) return false;
  reply(Outcome{false, v.error().message});
  return true;
}

}  // namespace

bool CommandHandler::answers(std::string_view name) {
  return name == kSave || name == kPick || name == kCopy;
}

void CommandHandler::call(std::string_view name, std::string_view body, Reply reply) const {
  auto parsed = parse_args(body);
  if (!parsed) {
    return reply(Outcome{false, "invalid args for command `" + std::string(name) +
                                    "`: " + parsed.error().message});
  }
  const ArgReader args(name, parsed.value());
  if (name == kSave) {
    auto record = args.object_arg("payload");
    if (failed(record, reply)) return;
    const nlohmann::json& payload = *record.value();
    auto filename = args.string_member("payload", payload, "filename");
    if (failed(filename, reply)) return;
    auto text = args.string_member("payload", payload, "text");
    if (failed(text, reply)) return;
    return save_vault_file(
        host_, SavePayload{std::move(filename.value()), std::move(text.value())},
        std::move(reply));
  }
  if (name == kPick) return pick_vault_file(host_, std::move(reply));
  if (name == kCopy) {
    auto text = args.string_arg("text");
    if (failed(text, reply)) return;
    return copy_to_clipboard(host_, text.value(), std::move(reply));
  }
  // The bridge asks answers() first; reaching here is a wiring fault, not a page error.
  reply(Outcome{false, "Command " + std::string(name) + " not found"});
}

}  // namespace dovro
