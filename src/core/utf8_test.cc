/*
 * Pins down two treatments of malformed UTF-8: CheckUtf8 reports the first error with its byte
 * offset, and Utf8Lossy substitutes U+FFFD (bytes EF BF BD). Both tests also fix how many bytes
 * count as one error.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace dovro {
namespace {

struct Case {
  std::string bytes;
  std::optional<std::string> error;  // empty: valid
};

// Indexes count bytes, not characters: in the `caf` case the accented letter fills bytes 3 and 4,
// so the stray 0x80 is reported at 5.
TEST(Utf8, StrictCheckReportsPositionAndMaximalSubpart) {
  const Case cases[] = {
      {"", {}},
      {"plain ascii", {}},
      {"\xEF\xBB\xBF{}", {}},  // a byte-order mark is ordinary text
      {"\xF0\x9F\x94\x92 caf\xC3\xA9 \xF4\x8F\xBF\xBF", {}},
      {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"caf\xC3\xA9\x80x", "invalid utf-8 sequence of 1 bytes from index 5"},
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong lead
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong 3-byte
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {"x\xE2\x82x", "invalid utf-8 sequence of 2 bytes from index 1"},
      {"xy\xF0\x9F\x94z", "invalid utf-8 sequence of 3 bytes from index 2"},
      {"\xC3", "incomplete utf-8 byte sequence from index 0"},
      {"abc\xE2\x82", "incomplete utf-8 byte sequence from index 3"},
      {"\xF0\x9F\x94", "incomplete utf-8 byte sequence from index 0"},
      {"\xE0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // bad before the end
  };
  for (const Case& c : cases) {
    const auto checked = CheckUtf8(c.bytes);
    if (!c.error) {
      EXPECT_TRUE(checked) << testing::PrintToString(c.bytes) << ": " << checked.error().Describe();
    } else {
      // ASSERT leaves the test on failure, so error() below is not called on a successful result.
      ASSERT_FALSE(checked) << testing::PrintToString(c.bytes);
      EXPECT_EQ(checked.error().Describe(), *c.error) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(Utf8, LossyReplacesEachInvalidSubpartOnce) {
  // Neither FF nor FE can begin a sequence, so each gets its own replacement.
  EXPECT_EQ(Utf8Lossy("/home/a\xFF\xFE/b"), "/home/a\xEF\xBF\xBD\xEF\xBF\xBD/b");
  // E2 82 is a valid start of a three-byte character, so the two bytes share one replacement and
  // the y survives.
  EXPECT_EQ(Utf8Lossy("x\xE2\x82y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf8Lossy("tail\xF0\x9F\x94"), "tail\xEF\xBF\xBD");
  EXPECT_EQ(Utf8Lossy("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace dovro
