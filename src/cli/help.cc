#include "cli/help.h"

#include "core/app_identity.h"

namespace dovro::cli {

std::string VersionText() { return "dovro-cli " + std::string(kVersion) + "\n"; }

namespace {

std::string PublishedKeyText() {
  if (kSitePublicKey.empty()) return "This build publishes no release key.\n";
  return "The release key this build publishes: " + std::string(kSitePublicKey) +
         "\n(fingerprint " + std::string(kSiteKeyFingerprint) + ").\n";
}

}  // namespace

// Each command's case returns its page at once, while kNone leaves the switch and reaches the
// general page below it. A raw literal begins right after its opening parenthesis and keeps its
// line breaks, so a page has no blank first line and ends with one newline.
std::string HelpText(Command command) {
  switch (command) {
    case Command::kSeal:
      // The costs, the default mark and the limits are plain text, not built from the vault
      // constants, so they have to be kept in step by hand. The memory limits are 8 MiB (8 *
      // 1048576 = 8388608) and 256 MiB (256 * 1048576 = 268435456). The parser itself only
      // requires whole numbers for --opslimit and --memlimit.
      return R"(Usage: dovro-cli seal [options] [MESSAGE_FILE|-]

Seals a message (UTF-8 text, up to 256 KiB; from MESSAGE_FILE or standard input) behind a
phrase into a new vault. The phrase is asked twice on the terminal with echo off, unless
--phrase-file or --phrase-fd gives it. A phrase that would not pass the app's strength gate is
refused unless --allow-weak is given.

Options:
  --mode self|share       a note for yourself (default) or a message for someone else
  --preset quick|strong|vault
                          Argon2id costs: 1 pass/32 MiB, 4 passes/96 MiB (default),
                          6 passes/128 MiB
  --opslimit N            Argon2id passes (1-10), instead of the preset's
  --memlimit BYTES        Argon2id memory in bytes (8388608-268435456), instead of the preset's
  --text                  write the single-line text form (ZMT-VAULT-V2.…)
  --sheet                 write the printable recovery sheet
                          (default: the vault file form, .vault.json)
  -o, --output FILE       write to FILE instead of standard output ('-': standard output)
  --force                 replace FILE if it is an existing regular file
  --phrase-file FILE      read the phrase from FILE (one final line break is dropped)
  --phrase-fd N           read the phrase from file descriptor N
                          (a terminal there is asked on, as the prompt asks)
  --allow-weak            seal even with a weak phrase
  -q, --quiet             do not print the envelope ID on standard error
  -h, --help              show this help
)";
    case Command::kOpen:
      // The exit statuses at the end of this page repeat kExitOk, kExitNotOpened and kExitUsage as
      // digits.
      return R"(Usage: dovro-cli open [options] [VAULT|-]

Opens a vault in any of its three forms (vault file, single-line text, recovery sheet; from
VAULT or standard input) and writes the message, only once it has authenticated, to standard
output or FILE. The phrase is asked on the terminal with echo off unless --phrase-file or
--phrase-fd gives it.

Options:
  -o, --output FILE       write the message to FILE (readable by you only;
                          '-': standard output)
  --force                 replace FILE if it is an existing regular file
  --phrase-file FILE      read the phrase from FILE (one final line break is dropped)
  --phrase-fd N           read the phrase from file descriptor N
                          (a terminal there is asked on, as the prompt asks)
  -h, --help              show this help

Exit status: 0 opened; 1 wrong phrase or tampered vault; 2 usage error, unreadable input or a
vault that is not well formed.
)";
    case Command::kInspect:
      return R"(Usage: dovro-cli inspect [VAULT|-]

Shows what a vault says about itself, without a phrase: format version, mode, creation time,
key derivation costs and the envelope ID. Warns when the costs are at the most a vault may ask
for.

Options:
  -h, --help              show this help
)";
    case Command::kGenerate:
      // The usage line names no operand because the parser allows none for this command.
      return R"(Usage: dovro-cli generate

Prints a new phrase of four short words and two digits joined by hyphens (about 36.6 bits),
the same kind that the app's generator makes.

Options:
  -h, --help              show this help
)";
    case Command::kVerifySite:
      return R"(Usage: dovro-cli verify-site [--key KEY] FOLDER|FILE...

Checks saved copies of the hosted vault page's files against the site's integrity record
(/verify/record.json) and the record's signature (/verify/record.json.sig) against the release
key. Give the files and the record with its signature, a folder they were saved into (files
the record does not name are left alone), or a copy of the whole site (a folder holding
verify/ and chat/: every file must match and nothing else may be under chat/).

Options:
  --key KEY               the Base64 of the Ed25519 public key to check against, instead of
                          the release key this build publishes
  -h, --help              show this help

)" + PublishedKeyText() +
             R"(
Exit status: 0 every file matches the signed record; 1 the signature does not match the key or
is missing, or a file differs, is missing or is not in the record; 2 usage error, unreadable
input or a signed record that is not well formed.
)";
    case Command::kNone:
      break;
  }
  return R"(Usage: dovro-cli COMMAND [options] [FILE]
       dovro-cli help [COMMAND]

Seals messages into DOVRO vaults and opens them again, without the app. Works offline.

Commands:
  seal       seal a message behind a phrase into a new vault
  open       open a vault with its phrase
  inspect    show what a vault says about itself (no phrase needed)
  generate   print a new four-word phrase
  verify-site
             check saved files of the hosted vault page against its signed record
  help       show this help, or with a command that command's help

Options:
  -h, --help       show this help (after a command: that command's help)
  -V, --version    show the version

The vault format is described in docs/FORMAT.md of the DOVRO sources.
)";
}

}  // namespace dovro::cli
