#include "core/vault_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/utf8.h"

namespace dovro {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

Error NotText(std::string why, const char* encoding) {
  return Error{std::move(why), ErrorKind::kNotUtf8, encoding};
}

// `units` follow the mark; a position in a refusal counts from the file's first byte.
Result<std::string> FromUtf16(std::string_view units, bool big_endian) {
  constexpr const char* kUtf16 = "UTF-16";
  if (units.size() % 2 != 0) return NotText("an odd number of bytes", kUtf16);
  const auto unit_at = [&](std::size_t i) -> std::uint32_t {
    const auto first = static_cast<unsigned char>(units[i]);
    const auto second = static_cast<unsigned char>(units[i + 1]);
    return big_endian ? (static_cast<std::uint32_t>(first) << 8) | second
                      : (static_cast<std::uint32_t>(second) << 8) | first;
  };
  const auto at = [](std::size_t i) { return std::to_string(i + kUtf16LeMark.size()); };
  std::string out;
  out.reserve(units.size() + units.size() / 2);
  for (std::size_t i = 0; i < units.size(); i += 2) {
    std::uint32_t cp = unit_at(i);
    if (cp >= 0xDC00 && cp <= 0xDFFF) return NotText("a lone low surrogate at index " + at(i), kUtf16);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      const std::uint32_t low = i + 2 < units.size() ? unit_at(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        return NotText("a lone high surrogate at index " + at(i), kUtf16);
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

Result<std::string> VaultFileText(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return FromUtf16(bytes.substr(kUtf16LeMark.size()), false);
  if (bytes.starts_with(kUtf16BeMark)) return FromUtf16(bytes.substr(kUtf16BeMark.size()), true);
  const std::size_t mark = bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  bytes.remove_prefix(mark);
  if (auto valid = CheckUtf8(bytes); !valid) {
    Utf8Error where = valid.error();
    where.valid_up_to += mark;
    return NotText(where.Describe(), "UTF-8");
  }
  return std::string(bytes);
}

}  // namespace dovro
