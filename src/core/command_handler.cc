#include "core/command_handler.h"

#include "core/args.h"

namespace dovro {
namespace {

constexpr std::string_view kSave = "save_vault_file";
constexpr std::string_view kPick = "pick_vault_file";
constexpr std::string_view kCopy = "copy_to_clipboard";
constexpr std::string_view kUnkept = "set_unkept_vault";

template <typename T>
bool Failed(const Result<T>& v, const Reply& reply) {
  if (v) return false;
  reply(Outcome{false, v.error().message});
  return true;
}

}  // namespace

bool CommandHandler::Answers(std::string_view name) {
  return name == kSave || name == kPick || name == kCopy || name == kUnkept;
}

void CommandHandler::Call(std::string_view name, std::string_view body, Reply reply) const {
  auto parsed = ParseArgs(body);
  if (!parsed) {
    return reply(Outcome{
        false, "invalid args for command `" + std::string(name) + "`: " + parsed.error().message});
  }
  const ArgReader args(name, parsed.value());
  if (name == kSave) {
    auto record = args.ObjectArg("payload");
    if (Failed(record, reply)) return;
    const nlohmann::json& payload = *record.value();
    auto filename = args.StringMember("payload", payload, "filename");
    if (Failed(filename, reply)) return;
    auto text = args.StringMember("payload", payload, "text");
    if (Failed(text, reply)) return;
    return SaveVaultFile(host_, SavePayload{std::move(filename.value()), std::move(text.value())},
                         reply);
  }
  if (name == kPick) return PickVaultFile(host_, reply);
  if (name == kCopy) {
    auto text = args.StringArg("text");
    if (Failed(text, reply)) return;
    return CopyToClipboard(host_, text.value(), std::move(reply));
  }
  if (name == kUnkept) {
    auto unkept = args.BoolArg("unkept");
    if (Failed(unkept, reply)) return;
    return SetUnkeptVault(host_, unkept.value(), reply);
  }
  // The bridge asks answers() first; reaching here is a wiring fault, not a page error.
  reply(Outcome{false, "Command " + std::string(name) + " not found"});
}

}  // namespace dovro
