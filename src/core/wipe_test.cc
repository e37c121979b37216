#include "core/wipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace dovro {
namespace {

// The whole buffer goes, not only the text still in it: a string shortened or cleared before
// keeps the old bytes beyond its size.
TEST(WipeTest, WipesTheWholeBufferOfAString) {
  std::string secret(200, 's');
  secret.resize(3);  // the bytes past the size are still the secret's
  const char* buffer = secret.data();
  const std::size_t capacity = secret.capacity();
  WipeString(secret);
  EXPECT_TRUE(secret.empty());
  ASSERT_EQ(secret.data(), buffer);  // the same memory, so reading it back is sound
  EXPECT_TRUE(std::all_of(buffer, buffer + capacity, [](char c) { return c == '\0'; }));
}

TEST(WipeTest, WipesEveryStringOfAnArgumentObjectAndLeavesTheRest) {
  nlohmann::json args = {{"text", std::string(100, 'm')},
                         {"nested", {{"list", {"door code", 2580, true}}}}};
  const auto& text = args["text"].get_ref<const std::string&>();
  const char* buffer = text.data();
  WipeJsonStrings(args);
  EXPECT_EQ(args, (nlohmann::json{{"text", ""}, {"nested", {{"list", {"", 2580, true}}}}}));
  EXPECT_TRUE(std::all_of(buffer, buffer + 100, [](char c) { return c == '\0'; }));
}

}  // namespace
}  // namespace dovro
