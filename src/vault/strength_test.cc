/*
 * Checks the built-in word list and, over 200 random draws, that generated passphrases keep their
 * shape and get the top score.
 */
#include "vault/strength.h"

#include <gtest/gtest.h>

#include <regex>

#include "vault/crypto.h"
#include "vault/passphrase.h"

namespace dovro::vault {
namespace {

// The scoring cases are in tests/vectors/strength.json, shared with the page (vectors_test.cc).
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
    // Even the shortest shape, 18 units, reaches 7: 3 for length, 2 for variety and 2 for its four
    // hyphens.
    EXPECT_EQ(PasswordStrength(phrase).score, 7) << phrase;
  }
}

}  // namespace
}  // namespace dovro::vault
