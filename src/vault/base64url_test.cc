/*
 * Pins the exact error texts and the strictness of the base64url decoder, then checks that it
 * undoes the encoder. The last test covers the UTF-8 decoding and white space trimming of
 * vault/unicode.h. Changing a message or the order of the decoder's checks breaks the first test,
 * even if the same inputs are still refused.
 */
#include "vault/base64url.h"

#include <gtest/gtest.h>

#include "vault/unicode.h"

namespace dovro::vault {
namespace {

TEST(Base64urlTest, DecodingIsStrictWithTheAppsMessages) {
  EXPECT_EQ(B64urlEncode(std::string(16, '\0')), std::string(22, 'A'));
  // The length is judged before the characters: "AA AA" has 5 units and counts as truncated, while
  // "AA AAA" has 6 and gets as far as the space at index 2.
  const std::pair<std::string_view, std::string_view> failures[] = {
      {"A", "invalid base64url input: truncated final group"},
      {"AAAAA", "invalid base64url input: truncated final group"},
      {"AB", "invalid base64url input: non-zero padding bits"},
      {"AAB", "invalid base64url input: non-zero padding bits"},
      {"AA==", "invalid base64url input: unexpected character at index 2"},
      {"AA AA", "invalid base64url input: truncated final group"},
      {"AA AAA", "invalid base64url input: unexpected character at index 2"},
      {"ab+/", "invalid base64url input: unexpected character at index 2"},
      // Lengths count UTF-16 code units: 5 units (truncated) although 6 bytes.
      {"\xC3\xA9"
       "AAAA",
       "invalid base64url input: truncated final group"},
      {"\xC3\xA9"
       "AAA",
       "invalid base64url input: unexpected character at index 0"},
      {"AAA\xF0\x9F\x98\x80", "invalid base64url input: truncated final group"},
      {"AA\xF0\x9F\x98\x80", "invalid base64url input: unexpected character at index 2"},
  };
  for (const auto& [text, message] : failures) {
    const auto decoded = B64urlDecode(text);
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error().message, message) << text;
  }
  EXPECT_EQ(B64urlDecode("AA").value(), std::string(1, '\0'));
  EXPECT_EQ(B64urlDecode("").value(), "");
  // The values 62, 63 and 60 are 111110 111111 111100: the bytes FB and FF, then two spare zero
  // bits.
  EXPECT_EQ(B64urlDecode("-_8").value(), "\xFB\xFF");
}

TEST(Base64urlTest, EveryLengthRoundTrips) {
  std::string bytes;
  for (int n = 0; n < 70; ++n) {
    const std::string text = B64urlEncode(bytes);
    EXPECT_EQ(text.size(), (bytes.size() * 4 + 2) / 3);
    const auto back = B64urlDecode(text);
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(back.value(), bytes);
    // Added after the checks, so round n tests n bytes. The values wrap past 255 (200, 237, 18),
    // which brings in bytes above 127.
    bytes += static_cast<char>(n * 37 + 200);
  }
}

TEST(Base64urlTest, Utf8DecodingIsStrictAndDropsOneByteOrderMark) {
  EXPECT_EQ(FromUtf8("\xEF\xBB\xBF"
                     "A")
                .value(),
            "A");
  EXPECT_EQ(FromUtf8("\xEF\xBB\xBF\xEF\xBB\xBF").value(), "\xEF\xBB\xBF");
  // An overlong form of U+0000, then the surrogate U+D800: neither is valid UTF-8.
  EXPECT_FALSE(FromUtf8("\xC0\x80"));
  EXPECT_FALSE(FromUtf8("\xED\xA0\x80"));
  EXPECT_EQ(TrimWhiteSpace("\xE3\x80\x80\t x \xC2\xA0\xEF\xBB\xBF\n"), "x");
  EXPECT_EQ(TrimWhiteSpace("\xE2\x80\x8B"
                           "x"),
            "\xE2\x80\x8B"
            "x");  // U+200B is not white space
}

}  // namespace
}  // namespace dovro::vault
