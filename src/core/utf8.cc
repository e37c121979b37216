#include "core/utf8.h"

namespace dovro {
namespace {

// Outcome of reading one sequence at a position: its length when valid, else the error.
struct Step {
  std::size_t valid = 0;           // bytes of a complete, valid sequence (0 when invalid)
  std::optional<std::size_t> bad;  // maximal invalid subpart; empty when truncated
};

// The allowed range of the second byte depends on the lead byte: this is what rules out
// overlong forms, surrogates and values above U+10FFFF without decoding the scalar.
Step StepAt(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return {1, {}};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {0, 1};
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (i + k >= s.size()) return {0, std::nullopt};
    const unsigned char c = b(k);
    const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) return {0, k};
  }
  return {need, {}};
}

}  // namespace

std::string Utf8Error::Describe() const {
  if (length) {
    return "invalid utf-8 sequence of " + std::to_string(*length) + " bytes from index " +
           std::to_string(valid_up_to);
  }
  return "incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to);
}

Result<Success, Utf8Error> CheckUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Step st = StepAt(bytes, i);
    if (st.valid == 0) return Utf8Error{i, st.bad};
    i += st.valid;
  }
  return Success{};
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8Lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Step st = StepAt(bytes, i);
    if (st.valid > 0) {
      out.append(bytes.substr(i, st.valid));
      i += st.valid;
    } else {
      out.append("\xEF\xBF\xBD");
      // A truncated tail is one invalid subpart reaching to the end.
      i = st.bad ? i + *st.bad : bytes.size();
    }
  }
  return out;
}

}  // namespace dovro
