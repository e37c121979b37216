#include "core/vault_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace dovro {
namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Every way into the app reads a vault file's bytes by this one rule; the page's reader holds to
// the same table (tests/engine/file-text.test.mjs).
TEST(VaultText, TakesUtf8AndMarkedUtf16AsTextAndRefusesTheRest) {
  std::ifstream in(DOVRO_SOURCE_DIR "/tests/vectors/file-text.json");
  ASSERT_TRUE(in) << "tests/vectors/file-text.json";
  const auto table = nlohmann::json::parse(in);
  ASSERT_FALSE(table.at("cases").empty());
  for (const auto& c : table.at("cases")) {
    const std::string label = c.at("label").get<std::string>();
    const auto read = VaultFileText(FromHex(c.at("bytes").get<std::string>()));
    if (!c.at("text").is_null()) {
      ASSERT_TRUE(read) << label << ": " << read.error().message;
      EXPECT_EQ(read.value(), FromHex(c.at("text").get<std::string>())) << label;
    } else {
      ASSERT_FALSE(read) << label;
      EXPECT_EQ(read.error().kind, ErrorKind::kNotUtf8) << label;
      EXPECT_EQ(read.error().subject, c.at("encoding").get<std::string>()) << label;
      EXPECT_EQ(read.error().message, c.at("why").get<std::string>()) << label;
    }
  }
}

}  // namespace
}  // namespace dovro
