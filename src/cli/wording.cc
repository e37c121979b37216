#include "cli/wording.h"

#include <string_view>

#include "vault/constants.h"

namespace dovro::cli {
namespace {

constexpr std::string_view kForms = "a vault file, a recovery sheet or a single-line vault text";
constexpr std::string_view kSheetMalformed = "Recovery sheet found but";

// A vault member's path as a person names it.
std::string_view MemberWords(std::string_view path) {
  if (path == "kdf.salt") return "salt";
  if (path == "wrap.nonce") return "wrap nonce";
  if (path == "wrap.wrapped_key") return "wrapped key";
  if (path == "content.nonce") return "content nonce";
  if (path == "aead.nonce") return "nonce";
  // Any path with this ending gives the one word, whatever comes before the dot. An unlisted path
  // is returned as it came, as a view of the caller's string.
  if (path.ends_with(".ciphertext")) return "ciphertext";
  return path;
}

}  // namespace

std::string WordedInputFailure(const Error& error, std::string_view input) {
  // A sheet copied or scanned short: say which line is missing, not only that what is left does
  // not read as a vault.
  const bool cut_short = input.find(vault::kSheetBegin) != std::string_view::npos &&
                         input.find(vault::kSheetEnd) == std::string_view::npos;
  const std::string missing_end = "its \"" + std::string(vault::kSheetEnd) + "\" line is missing";
  switch (error.kind) {
    case ErrorKind::kEmpty:
      return "the input is empty: expected " + std::string(kForms);
    case ErrorKind::kNotAVault:
      if (cut_short) {
        return "the input is not a vault: it holds a recovery sheet's \"" +
               std::string(vault::kSheetBegin) + "\" line, but " + missing_end +
               "; copy the sheet down to that line";
      }
      return "the input is not a vault: expected " + std::string(kForms);
    case ErrorKind::kMalformed:
      // Only where the sheet's own reader failed: a text form that merely quotes a sheet's first
      // line is damaged for its own reasons.
      if (cut_short && error.message.starts_with(kSheetMalformed)) {
        return error.message + "; " + missing_end + ", so the sheet may be cut short";
      }
      return error.message;
    default:
      return error.message;
  }
}

std::string WordedOpeningFailure(const Error& error) {
  // Without a subject there is no member to name, so such an error keeps its own message.
  if (error.kind == ErrorKind::kBadEncoding && !error.subject.empty()) {
    return "the vault is damaged: its " + std::string(MemberWords(error.subject)) + " (" +
           error.subject + ") is not valid base64url";
  }
  if (error.kind == ErrorKind::kEmpty) return "the phrase is empty";
  return error.message;
}

bool NotOpened(const Error& error) {
  return error.kind == ErrorKind::kWrongPhrase || error.kind == ErrorKind::kTampered ||
         error.kind == ErrorKind::kNotUtf8;
}

}  // namespace dovro::cli
