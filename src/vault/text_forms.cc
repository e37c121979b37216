#include "vault/text_forms.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/recovery_sheet_lines.h"
#include "vault/base64url.h"
#include "vault/constants.h"
#include "vault/crypto.h"
#include "vault/messages.h"
#include "vault/paper.h"
#include "vault/unicode.h"

#ifndef DOVRO_SITE_HOST
// Used when the build sets no host. It must be a string literal, because SiteHost returns a view
// of it.
#define DOVRO_SITE_HOST "dovro.app"
#endif

namespace dovro::vault {
namespace {

// Anything else, even a missing schema, is treated as version 2 by the callers.
bool HasSchemaV1(const Json& record) {
  const Json* schema = Member(&record, "schema");
  return schema != nullptr && schema->is_string() &&
         schema->get_ref<const std::string&>() == kSchemaV1;
}

// Members are shown as the app shows them in a template text: absent as "undefined".
std::string Show(const Json* value) { return WellFormed(RenderValue(value)); }

constexpr std::size_t kPiece = 64;

// Cuts by bytes: 150 of them give lines of 64, 64 and 22. An empty text adds no line.
void Pieces(std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i += kPiece) {
    lines.push_back("      " + text.substr(i, kPiece));
  }
}

// A member by a dotted path ("kdf.salt"), or null where any step is missing.
const Json* MemberAt(const Json& record, std::string_view path) {
  const Json* value = &record;
  while (value != nullptr) {
    const std::size_t dot = path.find('.');
    value = Member(value, path.substr(0, dot));
    // "kdf.salt" steps to kdf, then to salt, where no dot is left. Without this break, npos + 1
    // would wrap to 0 and the same name would be looked up again.
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return value;
}

// memlimit in MiB, nearest whole number with halves up.
std::string Mebibytes(const Json* memlimit) {
  if (memlimit == nullptr || !memlimit->is_number()) return "NaN";
  // 100000000 bytes are about 95.37 MiB and show as 95; exactly 1.5 MiB shows as 2.
  return NumberToString(std::floor(memlimit->get<double>() / 1048576 + 0.5));
}

}  // namespace

std::string_view SiteHost() { return DOVRO_SITE_HOST; }

// A lone surrogate's three-byte form is not valid UTF-8, and ParseVaultInput would refuse it after
// decoding, hence WellFormed before the encoding.
std::string VaultToText(const Json& record) {
  const std::string_view prefix = HasSchemaV1(record) ? kTextPrefixV1 : kTextPrefixV2;
  return std::string(prefix) + B64urlEncode(WellFormed(CanonicalJson(record)));
}

// Hashes the whole record, ciphertexts included, in canonical form, so the layout of the file it
// came from does not affect the ID.
std::string EnvelopeId(const Json& record) { return Sha256Hex(WellFormed(CanonicalJson(record))); }

std::string SheetFileName(std::string_view created_at) {
  return "vault-" + std::string(created_at.substr(0, 10)) + ".vault.json";
}

std::string BuildRecoverySheet(const Json& record, std::string_view sheet_file_name,
                               std::string_view envelope_id, std::string_view site_host) {
  // The lines and their rules come from the page's sheet.json (see recovery_sheet_lines.h).
  const std::string_view version = HasSchemaV1(record) ? "[v1]" : "[v2]";
  const Json* mode = Member(&record, "mode");
  const bool share = mode != nullptr && mode->is_string() && *mode == "share";
  const std::pair<std::string_view, std::string> named[] = {
      {"site_host", std::string(site_host)},
      {"file_name", std::string(sheet_file_name)},
      {"envelope_id", std::string(envelope_id)},
      {"mode_words", share ? "share with someone" : "just for yourself"},
      {"memory_mib", Mebibytes(MemberAt(record, "kdf.memlimit"))},
      {"sheet_begin", std::string(kSheetBegin)},
      {"sheet_end", std::string(kSheetEnd)},
  };
  const auto value = [&](std::string_view name) {
    for (const auto& [key, text] : named) {
      if (key == name) return text;
    }
    return Show(MemberAt(record, name));
  };
  std::vector<std::string> lines;
  for (std::string_view line : kSheetLines) {
    if (line.starts_with("[v1]") || line.starts_with("[v2]")) {
      if (!line.starts_with(version)) continue;
      line.remove_prefix(version.size());
    }
    if (line == "{file_form}") {
      const std::string file = WellFormed(FileForm(record));
      for (std::size_t start = 0;;) {
        const std::size_t end = file.find('\n', start);
        lines.push_back(file.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
      continue;
    }
    if (line.starts_with("{pieces:") && line.ends_with("}")) {
      Pieces(lines, Show(MemberAt(record, line.substr(8, line.size() - 9))));
      continue;
    }
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t open = line.find('{', at);
      const std::size_t close = open == std::string_view::npos ? open : line.find('}', open);
      if (close == std::string_view::npos) {
        out.append(line.substr(at));
        break;
      }
      out.append(line.substr(at, open - at)).append(value(line.substr(open + 1, close - open - 1)));
      at = close + 1;
    }
    lines.push_back(std::move(out));
  }
  std::string sheet;
  for (const std::string& line : lines) sheet += line + '\n';
  return sheet;
}

Result<Json> ParseVaultInput(std::string_view input) {
  const std::string_view text = TrimWhiteSpace(input);
  if (text.empty()) return Error{std::string(messages::kPasteFirst), ErrorKind::kEmpty};

  const std::size_t begin = text.find(kSheetBegin);
  const std::size_t end = text.find(kSheetEnd);
  if (begin != std::string_view::npos && end != std::string_view::npos && end > begin) {
    const std::size_t from = begin + kSheetBegin.size();
    const std::string_view inner = end >= from ? TrimWhiteSpace(text.substr(from, end - from)) : "";
    if (NestsTooDeep(inner)) return Error{TooDeepMessage(), ErrorKind::kMalformed};
    if (auto value = ReadJson(inner)) return value;
    // Printed and read back, the block comes wrapped, quoted or with a page header inside.
    return ReadPaper(text).value();
  }

  for (const std::string_view prefix : {kTextPrefixV2, kTextPrefixV1}) {
    if (!text.starts_with(prefix)) continue;
    auto bytes = B64urlDecode(text.substr(prefix.size()));
    if (!bytes) return Error{std::string(messages::kTextFormatInvalid), ErrorKind::kMalformed};
    // The payload's own decoders would speak of bytes and tokens: say what it means instead.
    auto decoded = FromUtf8(bytes.value());
    if (!decoded) return Error{std::string(messages::kTextNotUtf8), ErrorKind::kMalformed};
    if (NestsTooDeep(decoded.value())) return Error{TooDeepMessage(), ErrorKind::kMalformed};
    auto value = ReadJson(decoded.value());
    if (!value) {
      return Error{Filled(messages::kTextNotRecord, {value.error().message}),
                   ErrorKind::kMalformed};
    }
    return value;
  }

  if (NestsTooDeep(text)) return Error{TooDeepMessage(), ErrorKind::kMalformed};
  if (auto value = ReadJson(text)) return value;
  if (auto paper = ReadPaper(text)) return std::move(*paper);
  return Error{std::string(messages::kNotAVault), ErrorKind::kNotAVault};
}

}  // namespace dovro::vault
