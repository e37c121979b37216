#include "core/command_handler.h"

#include "core/args.h"
#include "core/wipe.h"

namespace dovro {
namespace {

constexpr std::string_view kSave = "save_vault_file";
constexpr std::string_view kPick = "pick_vault_file";
constexpr std::string_view kCopy = "copy_to_clipboard";
constexpr std::string_view kUnkept = "set_unkept_vault";
constexpr std::string_view kCopySecret = "copy_secret_to_clipboard";
constexpr std::string_view kTyped = "set_typed_message";
constexpr std::string_view kPrint = "print_page";

// True means the reply has been used, so the caller must return without replying again.
template <typename T>
bool Failed(const Result<T>& v, const Reply& reply) {
  if (v) return false;
  reply(Outcome{false, v.error().message});
  return true;
}

}  // namespace

bool CommandHandler::Answers(std::string_view name) {
  return name == kSave || name == kPick || name == kCopy || name == kUnkept ||
         name == kCopySecret || name == kTyped || name == kPrint;
}

void CommandHandler::Call(std::string_view name, std::string_view body, Reply reply) const {
  auto parsed = ParseArgs(body);
  // The argument object of a copy holds the copied text (for the opened message, a secret): it
  // is wiped once the command has taken what it needs.
  struct WipeArgs {
    Result<ArgsDoc>& parsed;
    ~WipeArgs() {
      if (parsed) WipeJsonStrings(parsed.value().value);
    }
  } wipe_args{parsed};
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
    std::optional<std::string> vault;
    if (payload.contains("vault")) {
      auto named = args.StringMember("payload", payload, "vault");
      if (Failed(named, reply)) return;
      vault = std::move(named.value());
    }
    return SaveVaultFile(
        host_, SavePayload{std::move(filename.value()), std::move(text.value()), std::move(vault)},
        std::move(reply));
  }
  if (name == kPick) return PickVaultFile(host_, std::move(reply));
  if (name == kPrint) return PrintPage(host_, std::move(reply));
  if (name == kCopy) {
    auto text = args.StringArg("text");
    if (Failed(text, reply)) return;
    CopyToClipboard(host_, text.value(), std::move(reply));
    return WipeString(text.value());
  }
  if (name == kCopySecret) {
    auto text = args.StringArg("text");
    if (Failed(text, reply)) return;
    CopySecretToClipboard(host_, std::move(text.value()), std::move(reply));
    // A short string moves by copying its bytes, which stay behind.
    return WipeString(text.value());
  }
  if (name == kTyped) {
    auto typed = args.BoolArg("typed");
    if (Failed(typed, reply)) return;
    return SetTypedMessage(host_, typed.value(), reply);
  }
  if (name == kUnkept) {
    auto unkept = args.BoolArg("unkept");
    if (Failed(unkept, reply)) return;
    std::optional<std::string> vault;
    if (parsed.value().value.contains("vault")) {
      auto named = args.StringArg("vault");
      if (Failed(named, reply)) return;
      vault = std::move(named.value());
    }
    return SetUnkeptVault(host_, unkept.value(), std::move(vault), reply);
  }
  // The bridge asks answers() first; reaching here is a wiring fault, not a page error.
  reply(Outcome{false, "Command " + std::string(name) + " not found"});
}

}  // namespace dovro
