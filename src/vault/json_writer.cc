// The two ways a vault is written as JSON, and how values appear inside messages. Strings and
// numbers follow the app's writer exactly: canonical JSON is hashed and authenticated, so one
// differing byte would make a vault unopenable.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vault/json.h"
#include "vault/unicode.h"

namespace dovro::vault {
namespace {

void AppendHex4(std::string& out, std::uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  // NextCodePoint moves i past the character it returns, which is why the loop has no step of its
  // own; start keeps where the character began, so that its bytes can be copied unchanged.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::uint32_t c = NextCodePoint(text, i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Control characters without a short escape and lone surrogates need the hex form. A
        // proper pair arrives as one code point above 0xFFFF and is copied as it is.
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
          AppendHex4(out, c);
        } else {
          out.append(text.substr(start, i - start));
        }
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, double value) {
  // JSON has no spelling for infinity or NaN, and NumberToString would return a bare word for
  // them.
  out += std::isfinite(value) ? NumberToString(value) : "null";
}

const std::string& StringOf(const Json& value) { return value.get_ref<const std::string&>(); }

void AppendScalar(std::string& out, const Json& value) {
  if (value.is_string()) {
    AppendQuoted(out, StringOf(value));
  } else if (value.is_number()) {
    // Integers held by the library are converted too, so a 4 set in code and a 4.0 read from text
    // give the same bytes.
    AppendNumber(out, value.get<double>());
  } else if (value.is_boolean()) {
    out += value.get<bool>() ? "true" : "false";
  } else {
    out += "null";
  }
}

void AppendCanonical(std::string& out, const Json& value) {
  if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Json& item : value) {
      if (!first) out += ',';
      first = false;
      AppendCanonical(out, item);
    }
    out += ']';
  } else if (value.is_object()) {
    // Each key is converted once, before sorting, rather than in every comparison. Comparing the
    // UTF-8 bytes would put U+FFFF before U+1F600, while in UTF-16 the latter starts with 0xD83D
    // and comes first. The pointers refer into value, which stays unchanged meanwhile.
    std::vector<std::pair<std::u16string, const Json::object_t::value_type*>> members;
    members.reserve(value.size());
    for (const auto& member : *value.get_ptr<const Json::object_t*>()) {
      members.emplace_back(ToUtf16(member.first), &member);
    }
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out += '{';
    bool first = true;
    for (const auto& [units, member] : members) {
      if (!first) out += ',';
      first = false;
      AppendQuoted(out, member->first);
      out += ':';
      AppendCanonical(out, member->second);
    }
    out += '}';
  } else {
    AppendScalar(out, value);
  }
}

// An object's own keys in the order the app lists them: array-index-like keys ascending, then
// the others in the order they were first read.
std::optional<std::uint32_t> ArrayIndex(const std::string& key) {
  // Ten digits are enough for any 32-bit number and keep n far from overflowing. "0" is an index,
  // but "01" is an ordinary name.
  if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // The largest index is 4294967294; 0xFFFFFFFF itself counts as a name.
  if (n >= 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Writes from the current position: the caller has already placed the indentation of the first
// line, and indent serves to align the closing bracket. Empty containers stay on one line.
void AppendFileForm(std::string& out, const Json& value, const std::string& indent) {
  const std::string inner = indent + "  ";
  if (value.is_array()) {
    if (value.empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    bool first = true;
    for (const Json& item : value) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      AppendFileForm(out, item, inner);
    }
    out += '\n' + indent + ']';
  } else if (value.is_object()) {
    if (value.empty()) {
      out += "{}";
      return;
    }
    std::vector<std::pair<std::uint32_t, const Json::object_t::value_type*>> indexed;
    std::vector<const Json::object_t::value_type*> named;
    for (const auto& member : *value.get_ptr<const Json::object_t*>()) {
      if (const auto index = ArrayIndex(member.first)) {
        indexed.emplace_back(*index, &member);
      } else {
        named.push_back(&member);
      }
    }
    // Two different keys cannot share an index, since leading zeros are refused, so the sort
    // leaves no ties.
    std::sort(indexed.begin(), indexed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Json::object_t::value_type*> order;
    order.reserve(indexed.size() + named.size());
    for (const auto& [index, member] : indexed) order.push_back(member);
    order.insert(order.end(), named.begin(), named.end());
    out += "{\n";
    bool first = true;
    for (const auto* member : order) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      AppendQuoted(out, member->first);
      out += ": ";
      AppendFileForm(out, member->second, inner);
    }
    out += '\n' + indent + '}';
  } else {
    AppendScalar(out, value);
  }
}

}  // namespace

// Reduces the value to k significant digits and n, the number of digits before the decimal point,
// and chooses the layout from these two. For 12.5 the digits are 125, k is 3 and n is 2.
std::string NumberToString(double value) {
  if (std::isnan(value)) return "NaN";
  if (value == 0) return "0";  // negative zero too
  if (value < 0) return std::string(1, '-').append(NumberToString(-value));
  if (std::isinf(value)) return "Infinity";
  // The shortest digits that read back to the value, then laid out by the app's rules: plain
  // decimals from 1e-6 up to 1e21, an exponent with an explicit sign outside that range.
  char buffer[64];
  // Without a precision argument to_chars gives the shortest digits that read back exactly,
  // whatever the locale. It adds no terminating null, so the length comes from result.ptr.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  const int exponent = std::stoi(std::string(sci.substr(e_pos + 1)));
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;
  // Whole numbers are padded with zeros: 300 has the digit 3 and n = 3, so two zeros follow. 1e21
  // has n = 22 and falls through to the exponent form.
  if (k <= n && n <= 21) return digits + std::string(static_cast<std::size_t>(n - k), '0');
  if (0 < n && n <= 21) {
    std::string out = digits;
    out.insert(static_cast<std::size_t>(n), 1, '.');
    return out;
  }
  // For 1e-6, n is -5, which gives five zeros after the point and then the 1; 1e-7 has n = -6 and
  // takes the exponent form.
  if (-6 < n && n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  const std::string sign = n - 1 < 0 ? "-" : "+";
  const std::string power = "e" + sign + std::to_string(std::abs(n - 1));
  if (k == 1) return digits + power;
  return digits.substr(0, 1) + "." + digits.substr(1) + power;
}

std::string CanonicalJson(const Json& value) {
  std::string out;
  AppendCanonical(out, value);
  return out;
}

std::string FileForm(const Json& value) {
  std::string out;
  AppendFileForm(out, value, "");
  return out;
}

std::string RenderValue(const Json* value) {
  if (value == nullptr) return "undefined";
  if (value->is_null()) return "null";
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  // Bypasses AppendNumber, so an infinite number shows in a message as "Infinity" and not as null.
  if (value->is_number()) return NumberToString(value->get<double>());
  if (value->is_string()) return StringOf(*value);
  if (value->is_object()) return "[object Object]";
  std::string out;
  bool first = true;
  for (const Json& item : *value) {
    if (!first) out += ',';
    first = false;
    // The comma is already written, so a null element keeps its place: [1,null] shows as "1,".
    if (!item.is_null()) out += RenderValue(&item);
  }
  return out;
}

}  // namespace dovro::vault
