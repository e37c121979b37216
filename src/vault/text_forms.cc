#include "vault/text_forms.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "vault/base64url.h"
#include "vault/constants.h"
#include "vault/crypto.h"
#include "vault/unicode.h"

#ifndef DOVRO_SITE_HOST
#define DOVRO_SITE_HOST "dovro.app"
#endif

namespace dovro::vault {
namespace {

bool HasSchemaV1(const Json& record) {
  const Json* schema = Member(&record, "schema");
  return schema != nullptr && schema->is_string() &&
         schema->get_ref<const std::string&>() == kSchemaV1;
}

// Members are shown as the app shows them in a template text: absent as "undefined".
std::string Show(const Json* value) { return WellFormed(RenderValue(value)); }

const std::string kOuterRuler(54, '=');
const std::string kInnerRuler(54, '-');
constexpr std::size_t kPiece = 64;

void Append(std::vector<std::string>& lines, std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
}

void Pieces(std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i += kPiece) {
    lines.push_back("      " + text.substr(i, kPiece));
  }
}

void Heading(std::vector<std::string>& lines, std::string_view title) {
  Append(lines, {kInnerRuler, std::string(title), kInnerRuler, ""});
}

// memlimit in MiB, nearest whole number with halves up.
std::string Mebibytes(const Json* memlimit) {
  if (memlimit == nullptr || !memlimit->is_number()) return "NaN";
  return NumberToString(std::floor(memlimit->get<double>() / 1048576 + 0.5));
}

// Why the payload of a vault text is unusable, then what to do about it.
Error Damaged(std::string_view what) {
  std::string message = "The vault text is damaged: ";
  message.append(what).append(". Copy the whole vault text again from where it was shared.");
  return Error{std::move(message)};
}

Result<Json> ReadOr(std::string_view text, std::string_view failure) {
  if (NestsTooDeep(text)) return Error{TooDeepMessage()};
  auto value = ReadJson(text);
  if (!value) return Error{std::string(failure)};
  return value;
}

}  // namespace

std::string_view SiteHost() { return DOVRO_SITE_HOST; }

std::string VaultToText(const Json& record) {
  const std::string_view prefix = HasSchemaV1(record) ? kTextPrefixV1 : kTextPrefixV2;
  return std::string(prefix) + B64urlEncode(WellFormed(CanonicalJson(record)));
}

std::string EnvelopeId(const Json& record) { return Sha256Hex(WellFormed(CanonicalJson(record))); }

std::string SheetFileName(std::string_view created_at) {
  return "vault-" + std::string(created_at.substr(0, 10)) + ".vault.json";
}

std::string BuildRecoverySheet(const Json& record, std::string_view sheet_file_name,
                               std::string_view envelope_id, std::string_view site_host) {
  const Json* kdf = Member(&record, "kdf");
  const bool v1 = HasSchemaV1(record);
  const Json* mode = Member(&record, "mode");
  const bool share = mode != nullptr && mode->is_string() && *mode == "share";
  const std::string host(site_host);
  std::vector<std::string> lines = {
      kOuterRuler,
      "VASKEL VAULT  RECOVERY SHEET",
      kOuterRuler,
      "",
      "Locked at: " + Show(Member(&record, "created_at")),
      "Made on:   " + host + "/chat",
      "",
  };
  Heading(lines, "TO OPEN THIS LATER, YOU NEED TWO THINGS:");
  Append(lines, {
                    "  1. THE LOCKED BOX FILE",
                    "     File name:  " + std::string(sheet_file_name),
                    "     Save this file. Email it to yourself. Put it on a USB drive.",
                    "     The file is in your downloads folder.",
                    "",
                    "  2. YOUR SECRET PHRASE",
                    "     This is the phrase you typed.",
                    "     We do not know it. We do not store it.",
                    "     If you forget it, the box CANNOT be opened. There is no recovery.",
                    "",
                    kInnerRuler,
                    "EVERYTHING BELOW IS ALREADY INSIDE THE BOX.",
                    "You do NOT need to save it separately.",
                    "It is here only for your records.",
                    kInnerRuler,
                    "",
                    "  Box name (envelope ID):",
                    "      " + std::string(envelope_id),
                    "",
                    "  Box style:         " + Show(Member(&record, "schema")),
                    "  Made by version:   " + Show(Member(&record, "version")),
                    std::string("  Mode:              ") +
                        (share ? "share with someone" : "just for yourself"),
                    "",
                    "  Lock recipe:",
                });
  const Json* wrap = Member(&record, "wrap");
  const Json* content = Member(&record, "content");
  const Json* aead = Member(&record, "aead");
  const std::string tag = " (24-byte nonce, 16-byte tag)";
  if (v1) {
    lines.push_back("      Encryption:    " + Show(Member(aead, "algorithm")) + tag);
  } else {
    lines.push_back("      Wrap (vault key): " + Show(Member(wrap, "algorithm")) + tag);
    lines.push_back("      Content:          " + Show(Member(content, "algorithm")) + tag);
  }
  Append(lines, {
                    "      Phrase mix:    " + Show(Member(kdf, "algorithm")) + " (work units " +
                        Show(Member(kdf, "opslimit")) + ", memory " +
                        Mebibytes(Member(kdf, "memlimit")) + " MiB)",
                    "",
                    "  Your scramble code (salt, base64url):",
                    "      " + Show(Member(kdf, "salt")),
                    "",
                });
  if (v1) {
    Append(lines,
           {"  Your secret number (nonce, base64url):", "      " + Show(Member(aead, "nonce")), "",
            "  Encrypted message (ciphertext, base64url):"});
    Pieces(lines, Show(Member(aead, "ciphertext")));
  } else {
    Append(lines, {"  Wrap nonce (base64url):", "      " + Show(Member(wrap, "nonce")), "",
                   "  Wrapped vault key (base64url):"});
    Pieces(lines, Show(Member(wrap, "wrapped_key")));
    Append(lines, {"", "  Content nonce (base64url):", "      " + Show(Member(content, "nonce")),
                   "", "  Encrypted message (ciphertext, base64url):"});
    Pieces(lines, Show(Member(content, "ciphertext")));
  }
  lines.emplace_back();
  Heading(lines, "HOW TO OPEN THIS BOX AGAIN:");
  Append(lines, {
                    "  1. Go to:    https://" + host + "/chat",
                    "  2. Drop EITHER the .vault.json file OR this recovery sheet onto",
                    "     the page. (This sheet contains the full box at the bottom.)",
                    "  3. Type your secret phrase.",
                    "  4. Click \"Open it!\"",
                    "",
                });
  Heading(lines, "THE LOCKED BOX (machine-readable copy)");
  Append(lines, {
                    "If you lost the .vault.json file, you can paste this entire recovery",
                    "sheet into the Open box on the page. The page will find the box",
                    "content between the markers below automatically.",
                    "",
                    std::string(kSheetBegin),
                });
  const std::string file = WellFormed(FileForm(record));
  for (std::size_t start = 0;;) {
    const std::size_t end = file.find('\n', start);
    lines.push_back(file.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Append(lines, {std::string(kSheetEnd), ""});
  Heading(lines, "HOW TO VERIFY THIS PAGE IS HONEST:");
  Append(lines, {
                    "  1. Go to:    https://" + host + "/verify",
                    "  2. Compare the SHA-256 of /chat/chat.js and /chat/sodium.js",
                    "     against the signed integrity record.",
                    "  3. If they match, the JavaScript is the published, signed version.",
                    "",
                    kOuterRuler,
                });
  std::string sheet;
  for (const std::string& line : lines) sheet += line + '\n';
  return sheet;
}

Result<Json> ParseVaultInput(std::string_view input) {
  const std::string_view text = TrimWhiteSpace(input);
  if (text.empty()) return Error{"Paste a vault first"};

  const std::size_t begin = text.find(kSheetBegin);
  const std::size_t end = text.find(kSheetEnd);
  if (begin != std::string_view::npos && end != std::string_view::npos && end > begin) {
    const std::size_t from = begin + kSheetBegin.size();
    const std::string_view inner = end >= from ? TrimWhiteSpace(text.substr(from, end - from)) : "";
    return ReadOr(inner, "Recovery sheet found but the embedded vault JSON is malformed");
  }

  for (const std::string_view prefix : {kTextPrefixV2, kTextPrefixV1}) {
    if (!text.starts_with(prefix)) continue;
    auto bytes = B64urlDecode(text.substr(prefix.size()));
    if (!bytes) return Error{"Vault text format is invalid"};
    // The payload's own decoders would speak of bytes and tokens: say what it means instead.
    auto decoded = FromUtf8(bytes.value());
    if (!decoded) return Damaged("its content is not UTF-8 text");
    if (NestsTooDeep(decoded.value())) return Error{TooDeepMessage()};
    auto value = ReadJson(decoded.value());
    if (!value) {
      return Damaged("its content is not a complete vault record (" + value.error().message + ")");
    }
    return value;
  }

  return ReadOr(
      text, "Could not parse vault. Drop the .vault.json file or the recovery sheet .txt file.");
}

}  // namespace dovro::vault
