#include "vault/unicode.h"

#include <cstdint>

#include "core/utf8.h"

namespace dovro::vault {

// Needs i < s.size(): the lead byte is read without a test.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = at(i);
  std::size_t need = 0;
  std::uint32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // Surrogates are let through: ED A0 80 comes back as D800.
    need = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + need >= s.size()) {  // fewer bytes left than the lead asks for
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char c = at(i + k);
    if ((c & 0xC0) != 0x80) {
      // Steps over the lead only, so the byte that broke the sequence is read afresh: C3 41 gives
      // U+FFFD, then "A".
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: C3 A9 starts at 3 and becomes (3 << 6) | 29 hex, which
    // is E9.
    cp = (cp << 6) | (c & 0x3F);
  }
  i += need + 1;
  return cp;
}

void AppendCodePoint(std::string& out, std::uint32_t c) { AppendUtf8(out, c); }

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes, so the buffer does not regrow and leave
  // old copies behind. PasswordStrength relies on this, as its wipe reaches only the final buffer.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t c = NextCodePoint(text, i);
    if (c >= 0x10000) {
      // For 1F600 the offset is F600: its upper bits give D83D and its low ten bits DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Counts by the same rule as ToUtf16, without building the text.
std::size_t Utf16Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) n += NextCodePoint(text, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::string WellFormed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t c = NextCodePoint(text, i);
    AppendCodePoint(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
  }
  return out;
}

namespace {

// ED A0..BF xx is a surrogate's form; ED never continues another sequence.
bool SurrogateAt(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  return i + 2 < text.size() && at(i) == 0xED && (at(i + 1) & 0xE0) == 0xA0 &&
         (at(i + 2) & 0xC0) == 0x80;
}

}  // namespace

bool HasLoneSurrogate(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (SurrogateAt(text, i)) return true;
  }
  return false;
}

void ReplaceLoneSurrogates(std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (SurrogateAt(text, i)) {
      text[i] = static_cast<char>(0xEF);
      text[i + 1] = static_cast<char>(0xBF);
      text[i + 2] = static_cast<char>(0xBD);
      i += 2;
    }
  }
}

Result<std::string> FromUtf8(std::string_view bytes) {
  if (const auto checked = CheckUtf8(bytes); !checked) return Error{checked.error().Describe(), ErrorKind::kNotUtf8};
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return std::string(bytes);
}

bool IsWhiteSpace(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// Returns a view into the input, which must outlive it.
std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!IsWhiteSpace(NextCodePoint(text, next))) break;
    start = next;
  }
  text.remove_prefix(start);
  // From the end: step back to the start of each code point (continuation bytes are 10xxxxxx).
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::size_t probe = begin;
    // The code point must also end exactly at `end`: a space followed by a stray 80 byte decodes
    // as a space but stops short, so both bytes stay.
    if (!IsWhiteSpace(NextCodePoint(text, probe)) || probe != end) break;
    end = begin;
  }
  return text.substr(0, end);
}

}  // namespace dovro::vault
