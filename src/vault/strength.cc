#include "vault/strength.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "vault/unicode.h"

namespace dovro::vault {
namespace {

// Keep these in lower case: only the phrase's side is lowered before comparing.
constexpr std::array<std::string_view, 7> kWeakBeginnings = {
    "password", "qwerty", "123", "letmein", "admin", "secret", "welcome"};

bool IsSeparator(char16_t c) { return c == '-' || c == '_' || c == '.' || IsWhiteSpace(c); }

// Three equal line breaks in a row do not count as a tripled character.
bool IsLineBreak(char16_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }

char16_t AsciiLower(char16_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

bool HasWeakBeginning(const std::u16string& phrase) {
  return std::any_of(kWeakBeginnings.begin(), kWeakBeginnings.end(), [&](std::string_view word) {
    if (phrase.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (AsciiLower(phrase[i]) != static_cast<char16_t>(word[i])) return false;
    }
    return true;
  });
}

Strength Verdict(int score) {
  namespace m = messages;
  switch (score) {
    case 0:
    case 1:
      return {score, std::string(m::kStrengthTooWeak), std::string(m::kStrengthTooWeakHint)};
    case 2:
      return {score, std::string(m::kStrengthWeak), std::string(m::kStrengthWeakHint)};
    case 3:
    case 4:
      return {score, std::string(m::kStrengthOkay), std::string(m::kStrengthOkayHint)};
    case 5:
    case 6:
      return {score, std::string(m::kStrengthStrong), std::string(m::kStrengthStrongHint)};
    default:
      return {score, std::string(m::kStrengthVeryStrong), std::string(m::kStrengthVeryStrongHint)};
  }
}

}  // namespace

Strength PasswordStrength(std::string_view text) {
  if (text.empty()) {
    return {0, std::string(messages::kStrengthEmpty), std::string(messages::kStrengthEmptyHint)};
  }
  std::u16string phrase = ToUtf16(text);
  // The copy is of the phrase itself: gone before the score leaves.
  struct Wipe {
    std::u16string& s;
    ~Wipe() { sodium_memzero(s.data(), s.size() * sizeof(char16_t)); }
  } wipe{phrase};
  bool lower = false, upper = false, digit = false, other = false, triple = false;
  int runs = 0;
  bool in_run = false;
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    const char16_t c = phrase[i];
    if (c >= 'a' && c <= 'z') {
      lower = true;
    } else if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      other = true;
    }
    const bool separator = IsSeparator(c);
    if (separator && !in_run) ++runs;
    in_run = separator;
    if (i >= 2 && !IsLineBreak(c) && phrase[i - 1] == c && phrase[i - 2] == c) triple = true;
  }
  const std::size_t length = phrase.size();
  int score = 0;
  for (const std::size_t threshold : {8u, 12u, 16u, 24u}) score += length >= threshold ? 1 : 0;
  score += std::min(lower + upper + digit + other, 2);
  if (runs >= 3) ++score;
  if (runs >= 4) ++score;
  if (triple) score -= 2;
  if (HasWeakBeginning(phrase)) score -= 4;
  if (length < 8 && score > 1) score = 1;
  if (length < 12 && runs == 0 && score > 2) score = 2;
  return Verdict(std::clamp(score, 0, 7));
}

}  // namespace dovro::vault
