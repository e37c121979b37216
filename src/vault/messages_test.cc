#include "vault/messages.h"

#include <gtest/gtest.h>

namespace dovro::vault {
namespace {

TEST(MessagesTest, PlaceholdersAreFilledLeftToRightAndValuesAreNotRescanned) {
  EXPECT_EQ(Filled(messages::kUnsupportedAead, {"wrap", "{algorithm}"}),
            "Unsupported wrap algorithm: {algorithm}");
  EXPECT_EQ(Filled(messages::kUnsupportedSchema, {"", "A or B"}),
            "Unsupported vault schema: \"\" (expected A or B)");
  EXPECT_EQ(Filled(messages::kWrappedKeyLength, {}), messages::kWrappedKeyLength);
  EXPECT_EQ(Filled(messages::kWrongPhrase, {"unused"}), messages::kWrongPhrase);
}

}  // namespace
}  // namespace dovro::vault
