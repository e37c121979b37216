#include "vault/strength.h"

#include <gtest/gtest.h>

#include <regex>

#include "vault/crypto.h"
#include "vault/passphrase.h"

namespace dovro::vault {
namespace {

TEST(StrengthTest, ScoresAsTheAppsGateDoes) {
  const std::pair<std::string, int> cases[] = {
      {"abcdefg", 1},
      {"abcdefgh", 2},
      {"abCD12gh", 2},
      {"abcdefghijk", 2},
      {"abcdefghijkl", 3},
      {"abcde-fghij", 3},
      {"abcd efgh ijkl mnop", 6},
      {"abcd efgh ijkl mnop qrst", 7},
      {"PassWord12345", 0},
      {"QWERTY1234567", 0},
      {"abcdefghizzz", 1},
      {"abcd   efgh", 1},
      {"abcd\n\n\nefghijkl", 4},
      {"-abcd-efgh-ijkl", 5},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83", 2},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "abcdefghij",
       5},
      {"\xC3\xA9t\xC3\xA9-\xC3\xA9t\xC3\xA9-\xC3\xA9t\xC3\xA9-xyz", 5},
  };
  for (const auto& [phrase, score] : cases)
    EXPECT_EQ(PasswordStrength(phrase).score, score) << phrase;
  const Strength empty = PasswordStrength("");
  EXPECT_EQ(empty.label, "(empty)");
  EXPECT_EQ(empty.hint, "Type a phrase");
  EXPECT_EQ(PasswordStrength("a").label, "too weak");
  EXPECT_EQ(PasswordStrength("abcd efgh ijkl mnop qrst").label, "very strong");
}

TEST(PassphraseTest, WordsComeFromThePageListAndEveryPhraseScoresSeven) {
  const auto words = PassphraseWords();
  ASSERT_EQ(words.size(), 180u);
  EXPECT_EQ(words.front(), "able");
  EXPECT_EQ(words.back(), "elm");
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  ASSERT_TRUE(InitCrypto());
  const std::regex shape("([a-e][a-z]{2,4}-){4}[0-9]{2}");
  for (int i = 0; i < 200; ++i) {
    const std::string phrase = GeneratePassphrase();
    EXPECT_TRUE(std::regex_match(phrase, shape)) << phrase;
    EXPECT_EQ(PasswordStrength(phrase).score, 7) << phrase;
  }
}

}  // namespace
}  // namespace dovro::vault
