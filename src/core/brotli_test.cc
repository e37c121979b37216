/*
 * Compresses text with the test helper and checks that it expands only when stream and recorded
 * size agree.
 */
#include "core/brotli.h"

#include <gtest/gtest.h>

#include "core/asset_table_fake.h"

namespace dovro {
namespace {

TEST(BrotliTest, ExpandsToTheExactStoredSize) {
  const std::string raw(100000, 'x');
  const std::string packed = testing::BrotliCompress(raw);
  Result<std::string> out = BrotliDecompress(packed, raw.size());
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(out.value(), raw);

  Result<std::string> empty = BrotliDecompress(testing::BrotliCompress(""), 0);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), "");
}

TEST(BrotliTest, RejectsAWrongSizeOrABrokenStream) {
  const std::string raw = "a page document";
  const std::string packed = testing::BrotliCompress(raw);
  // raw is 15 bytes. Recorded as 16 or 14, it still decodes whole into the buffer of 17 or 15
  // bytes, and the size comparison then refuses it.
  EXPECT_FALSE(BrotliDecompress(packed, raw.size() + 1).ok());  // stream shorter than recorded
  EXPECT_FALSE(BrotliDecompress(packed, raw.size() - 1).ok());  // longer than recorded
  EXPECT_FALSE(BrotliDecompress(packed.substr(0, packed.size() - 1), raw.size()).ok());
  EXPECT_FALSE(BrotliDecompress("not brotli at all", 5).ok());
}

}  // namespace
}  // namespace dovro
