#include "core/percent_decode.h"

#include <gtest/gtest.h>

namespace dovro {
namespace {

TEST(PercentDecodeTest, DecodesValidEscapesAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"/plain", "/plain"},
      {"%41%62", "Ab"},
      {"%e2%82%ac", "\xe2\x82\xac"},
      {"%00", std::string(1, '\0')},
      {"100%", "100%"},    // no digits after it
      {"%4", "%4"},        // one digit only, at the end
      {"%4g%41", "%4gA"},  // not hex, then a good one
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once, not repeatedly
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(PercentDecode(input), expected) << input;
  }
}

}  // namespace
}  // namespace dovro
