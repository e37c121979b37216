// Compares the decoder with a slow reference built straight from the definition of UTF-8: every
// scalar value is encoded by brute force, and a bad sequence's length is the longest prefix that
// some valid encoding still starts with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/utf8.h"

namespace {

// Each continuation byte carries six bits: 0x20AC gives E2, 82, AC. The range is not checked here;
// the caller stays below 0x110000.
std::string Encode(std::uint32_t c) {
  std::string b;
  if (c < 0x80) {
    b += static_cast<char>(c);
  } else if (c < 0x800) {
    b += static_cast<char>(0xC0 | (c >> 6));
    b += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    b += static_cast<char>(0xE0 | (c >> 12));
    b += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    b += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    b += static_cast<char>(0xF0 | (c >> 18));
    b += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    b += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    b += static_cast<char>(0x80 | (c & 0x3F));
  }
  return b;
}

struct Tables {
  std::unordered_set<std::string> whole, proper_prefixes;
  Tables() {
    for (std::uint32_t c = 0; c < 0x110000; ++c) {
      // Surrogates have no valid encoding, so ED A0 must not turn up among the prefixes either.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::string e = Encode(c);
      whole.insert(e);
      for (std::size_t n = 1; n < e.size(); ++n) proper_prefixes.insert(e.substr(0, n));
    }
  }
};

// Built once on the first call and reused for later inputs, since filling it walks every scalar
// value.
const Tables& ReferenceTables() {
  static const Tables t;
  return t;
}

std::size_t ValidLength(std::string_view s) {
  for (std::size_t n = 1; n <= 4 && n <= s.size(); ++n) {
    if (ReferenceTables().whole.count(std::string(s.substr(0, n)))) return n;
  }
  return 0;
}

// Stops at 3 because a proper prefix of a four-byte sequence is no longer than that. Zero means
// that no multi-byte encoding starts with the first byte.
std::size_t CompletablePrefix(std::string_view s) {
  std::size_t k = 0;
  while (k < 3 && k < s.size() &&
         ReferenceTables().proper_prefixes.count(std::string(s.substr(0, k + 1))))
    ++k;
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  std::optional<dovro::Utf8Error> expected;
  std::string lossy;
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t n = ValidLength(s.substr(i))) {
      lossy.append(s.substr(i, n));
      i += n;
      continue;
    }
    const std::size_t k = CompletablePrefix(s.substr(i));
    // For E2 82 at the end of the input, k is 2 and the error has no length; for E2 82 41 the
    // length is 2 and decoding resumes at 41.
    const bool truncated = k > 0 && i + k == s.size();
    // Only the first error is kept, as `CheckUtf8` stops there, while the lossy text goes on to
    // the end.
    if (!expected) {
      expected = dovro::Utf8Error{i, truncated ? std::nullopt : std::optional(k ? k : 1)};
    }
    lossy.append("\xEF\xBF\xBD");
    i += k ? k : 1;
  }
  const auto checked = dovro::CheckUtf8(s);
  // `error()` is read only once both sides agree that there is one; abort is what reports a
  // mismatch to the fuzzer.
  if (checked.ok() != !expected || (expected && checked.error() != *expected)) std::abort();
  if (dovro::Utf8Lossy(s) != lossy) std::abort();
  return 0;
}
