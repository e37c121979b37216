#include "cli/commands.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "cli/files.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/phrase_input.h"
#include "cli/verify_site.h"
#include "cli/wording.h"
#include "core/vault_text.h"
#include "vault/constants.h"
#include "vault/json.h"
#include "vault/messages.h"
#include "vault/open.h"
#include "vault/passphrase.h"
#include "vault/record.h"
#include "vault/seal.h"
#include "vault/strength.h"
#include "vault/text_forms.h"
#include "vault/unicode.h"

namespace dovro::cli {
namespace {

using vault::Json;
using vault::SecretText;

// Appends `text` (well-formed UTF-8) with its control characters written as \uXXXX escapes,
// except line feeds and, when `keep_tabs`, tabs.
void AppendEscaped(std::string& out, std::string_view text, bool keep_tabs) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::uint32_t c = vault::NextCodePoint(text, i);
    const bool kept = c == '\n' || (keep_tabs && c == '\t');
    if (!kept && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(text, start, i - start);
    }
  }
}

// Text that came from a vault (a schema, a version, an algorithm name) may hold control
// characters; on a terminal they are shown as escapes, so a hostile vault cannot drive the
// terminal. Files and pipes get the text exactly.
std::string ForTerminal(int fd, const std::string& text) {
  std::string well_formed = vault::WellFormed(text);
  if (!::isatty(fd)) return well_formed;
  std::string out;
  AppendEscaped(out, well_formed, false);
  return out;
}

// Messages go to standard error after the tool's name, so that scripts can take the words after
// "dovro-cli: " as they stand.
int Fail(const std::string& message, int status = kExitUsage) {
  // Written by length: a message may carry a NUL taken from the vault.
  const std::string line = "dovro-cli: " + ForTerminal(STDERR_FILENO, message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return status;
}

int UsageError(const Options& o, const std::string& message) {
  Fail(message);
  const std::string command =
      o.command == Command::kNone ? "" : std::string(CommandName(o.command)) + " ";
  std::fprintf(stderr, "Try 'dovro-cli %s--help'.\n", command.c_str());
  return kExitUsage;
}

Result<SecretText> GetPhrase(const Options& o, bool confirm) {
  Result<SecretText> phrase = o.phrase_file ? ReadPhraseFromFile(*o.phrase_file, confirm)
                              : o.phrase_fd ? ReadPhraseFromFd(*o.phrase_fd, confirm)
                                            : ReadPhraseFromTerminal(confirm);
  if (phrase && phrase.value().Text().empty()) return Error{"the phrase is empty", ErrorKind::kEmpty};
  return phrase;
}

// A text for a terminal ends with a line break; a file or pipe gets the exact bytes.
Status Emit(const Options& o, const std::string& text, bool private_file) {
  const std::optional<int> fd = OutputDescriptor(o);
  if (!fd) return WriteOutputFile(*o.output, text, o.force, private_file);
  if (Status written = WriteDescriptor(*fd, text); !written) return written;
  if (::isatty(*fd) && !text.empty() && !text.ends_with('\n')) return WriteDescriptor(*fd, "\n");
  return Ok();
}

// An opened message is the sealer's text, which may hold escape sequences meant to drive the
// reader's terminal: there, its control characters other than line breaks and tabs are shown as
// escapes, as the vault's metadata is. The escaped copy is wiped like the message.
Status EmitMessage(const Options& o, const SecretText& message) {
  const std::optional<int> fd = OutputDescriptor(o);
  if (!fd || !::isatty(*fd)) return Emit(o, message.Text(), true);
  SecretText shown;
  // Reserved for the worst case (every byte an escape) so no reallocation leaves a copy behind.
  shown.Text().reserve(message.Text().size() * 6);
  AppendEscaped(shown.Text(), message.Text(), true);
  return Emit(o, shown.Text(), true);
}

Result<Json> ReadVault(const Options& o) {
  auto bytes = ReadInput(o.input, "the vault");
  if (!bytes) return bytes.error();
  // The same rule as the app's for a vault file, whichever way it comes in.
  auto text = VaultFileText(bytes.value());
  if (!text) {
    return Error{"the vault is not " + text.error().subject + " text (" + text.error().message + ")",
                 ErrorKind::kNotUtf8};
  }
  auto record = vault::ParseVaultInput(text.value());
  if (!record) return Error{WordedInputFailure(record.error(), text.value()), record.error().kind};
  return record;
}

bool ReadsStandardInput(const Options& o) { return !o.input || *o.input == "-"; }

int Seal(const Options& o) {
  std::uint64_t opslimit = 0, memlimit = 0;
  for (const vault::LockPreset& preset : vault::kLockPresets) {
    if (preset.key == o.preset) {
      opslimit = preset.opslimit;
      memlimit = preset.memlimit;
    }
  }
  if (o.opslimit) opslimit = *o.opslimit;
  if (o.memlimit) memlimit = *o.memlimit;
  // The sealer's own range errors, before anything is read or asked (a zero would quietly mean
  // the default there).
  if (opslimit < vault::kMinOpslimit || opslimit > vault::kMaxOpslimit) {
    return Fail(std::string(vault::messages::kOpslimitOutOfRange));
  }
  if (memlimit < vault::kMinMemlimit || memlimit > vault::kMaxMemlimit) {
    return Fail(std::string(vault::messages::kMemlimitOutOfRange));
  }

  // A refused output file is said before anyone types the whole message.
  if (WritesFile(o)) {
    if (Status can = CheckCanWrite(*o.output, o.force); !can) return Fail(can.error().message);
  }
  if (ReadsStandardInput(o) && ::isatty(STDIN_FILENO)) {
    // Otherwise the tool just waits, and nothing says how to end the message.
    std::fputs("Type the message, then press Ctrl+D on a line of its own to end it.\n", stderr);
  }
  auto bytes = ReadInput(o.input, "the message");
  if (!bytes) return Fail(bytes.error().message);
  SecretText raw(std::move(bytes.value()));
  auto decoded = vault::FromUtf8(raw.Text());
  if (!decoded) return Fail("the message is not UTF-8 text (" + decoded.error().message + ")");
  SecretText message(std::move(decoded.value()));
  // The checks that need no phrase come before asking for one.
  if (message.Text().empty()) return Fail("the message is empty");
  if (message.Text().size() > vault::kMaxPlaintextBytes) {
    return Fail(std::string(vault::messages::kMessageTooLarge));
  }

  auto phrase = GetPhrase(o, true);
  if (!phrase) return Fail(phrase.error().message);
  if (!o.allow_weak &&
      vault::PasswordStrength(phrase.value().Text()).score < vault::kMinStrengthScore) {
    Fail("the phrase is too weak to lock: use 4 or more random words");
    std::fprintf(stderr,
                 "('dovro-cli generate' makes a strong phrase; --allow-weak seals anyway.)\n");
    return kExitUsage;
  }

  vault::SealRequest request;
  request.plaintext = message.Text();
  request.phrase = phrase.value().Text();
  request.mode = o.mode;
  request.opslimit = opslimit;
  request.memlimit = memlimit;
  auto record = vault::SealVault(std::move(request));
  if (!record) return Fail(record.error().message);

  const Json& r = record.value();
  const std::string id = vault::EnvelopeId(r);
  std::string text;
  switch (o.form) {
    case OutputForm::kFile:
      text = vault::FileForm(r);
      break;
    case OutputForm::kText:
      text = vault::VaultToText(r);
      break;
    case OutputForm::kSheet: {
      const std::string created = r["created_at"].get<std::string>();
      text = vault::BuildRecoverySheet(r, vault::SheetFileName(created), id, vault::SiteHost());
      break;
    }
  }
  if (Status written = Emit(o, text, false); !written) return Fail(written.error().message);
  if (!o.quiet) std::fprintf(stderr, "Sealed. Envelope ID: %s\n", id.c_str());
  return kExitOk;
}

int Open(const Options& o) {
  auto record = ReadVault(o);
  if (!record) return Fail(record.error().message);
  // A vault that opening would refuse on its form alone (bad members, encodings or lengths) is
  // refused before anyone types a phrase for it.
  if (Status checked = vault::CheckBeforeDerivation(record.value()); !checked) {
    return Fail(WordedOpeningFailure(checked.error()));
  }
  if (WritesFile(o)) {
    if (Status can = CheckCanWrite(*o.output, o.force); !can) return Fail(can.error().message);
  }
  auto phrase = GetPhrase(o, false);
  if (!phrase) return Fail(phrase.error().message);
  auto message = vault::OpenVault(record.value(), phrase.value().Text());
  if (!message) {
    const Error& why = message.error();
    return Fail(WordedOpeningFailure(why), NotOpened(why) ? kExitNotOpened : kExitUsage);
  }
  if (Status written = EmitMessage(o, message.value()); !written) {
    return Fail(written.error().message);
  }
  return kExitOk;
}

std::string Costs(double opslimit, double memlimit) {
  const std::string passes = vault::NumberToString(opslimit);
  return passes + (opslimit == 1 ? " pass, " : " passes, ") +
         vault::NumberToString(memlimit / 1048576) + " MiB (" + vault::NumberToString(memlimit) +
         " bytes)";
}

int Inspect(const Options& o) {
  auto record = ReadVault(o);
  if (!record) return Fail(record.error().message);
  const Json& r = record.value();
  auto version = vault::ValidateVault(r);
  if (!version) return Fail(WordedOpeningFailure(version.error()));
  const Json& kdf = r["kdf"];
  const double opslimit = kdf["opslimit"].get<double>();
  const double memlimit = kdf["memlimit"].get<double>();
  std::string preset = "none (costs chosen by hand)";
  for (const vault::LockPreset& p : vault::kLockPresets) {
    if (opslimit == static_cast<double>(p.opslimit) &&
        memlimit == static_cast<double>(p.memlimit)) {
      preset = std::string(p.key);
    }
  }
  const bool share = r["mode"] == "share";
  const Json& body = version.value() == 2 ? r["content"] : r["aead"];
  std::string out;
  out += "Format:         " + r["schema"].get<std::string>() + " (version " +
         std::to_string(version.value()) + ")\n";
  out += "Sealed by:      " + r["version"].get<std::string>() + "\n";
  out += "Created at:     " + r["created_at"].get<std::string>() + "\n";
  out += std::string("Mode:           ") +
         (share ? "share (for someone else)" : "self (a note for yourself)") + "\n";
  out += "Key derivation: " + kdf["algorithm"].get<std::string>() + ", " +
         Costs(opslimit, memlimit) + "\n";
  out += "Preset:         " + preset + "\n";
  const std::size_t encoded = body["ciphertext"].get_ref<const std::string&>().size();
  out += "Ciphertext:     " + std::to_string(encoded) + " base64url characters\n";
  out += "Envelope ID:    " + vault::EnvelopeId(r) + "\n";
  if (Status written = WriteStandardOutput(ForTerminal(STDOUT_FILENO, out)); !written) {
    return Fail(written.error().message);
  }
  if (opslimit >= static_cast<double>(vault::kMaxOpslimit) ||
      memlimit >= static_cast<double>(vault::kMaxMemlimit)) {
    std::fprintf(stderr,
                 "Warning: this vault asks for the most work a vault may (at most 10 passes over "
                 "256 MiB). Opening it will take long and use much memory; vaults made with the "
                 "app's presets never ask this much.\n");
  }
  // What opening would refuse before asking for a phrase (bad encodings, wrong lengths).
  if (Status checked = vault::CheckBeforeDerivation(r); !checked) {
    return Fail(WordedOpeningFailure(checked.error()));
  }
  return kExitOk;
}

int Generate() {
  const std::string phrase = vault::GeneratePassphrase() + "\n";
  if (Status written = WriteStandardOutput(phrase); !written) return Fail(written.error().message);
  return kExitOk;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  auto options = ParseCommandLine(args);
  if (!options) {
    Options none;
    // Name the command in the hint when one was recognised before the mistake.
    for (const std::string& arg : args) {
      for (const Command c : kCommands) {
        if (none.command == Command::kNone && arg == CommandName(c)) none.command = c;
      }
    }
    return UsageError(none, options.error().message);
  }
  const Options& o = options.value();
  if (o.help) return WriteStandardOutput(HelpText(o.command)) ? kExitOk : kExitUsage;
  if (o.version) return WriteStandardOutput(VersionText()) ? kExitOk : kExitUsage;
  if (Status ready = vault::InitCrypto(); !ready) return Fail(ready.error().message);
  switch (o.command) {
    case Command::kSeal:
      return Seal(o);
    case Command::kOpen:
      return Open(o);
    case Command::kInspect:
      return Inspect(o);
    case Command::kGenerate:
      return Generate();
    case Command::kVerifySite:
      return VerifySite(
          o, [](const std::string& message, int status) { return Fail(message, status); });
    case Command::kNone:
      break;
  }
  return UsageError(o, "no command given");
}

}  // namespace dovro::cli
