/*
 * Scores a phrase in one pass over its UTF-16 units, noting character classes, separator runs and
 * tripled characters. Points are then added, penalties taken off, short phrases capped and the
 * total clamped, and Verdict turns it into words.
 */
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

// Expects 0 to 7. A negative score would land in the default case as "very strong", so the caller
// clamps first.
Strength Verdict(int score) {
  static constexpr std::string_view kTooWeak =
      "A single word is crackable in hours. Use 4+ random words or the generator below.";
  switch (score) {
    case 0:
    case 1:
      return {score, "too weak", std::string(kTooWeak)};
    case 2:
      return {score, "weak", "Still guessable offline. Try 4+ random words."};
    case 3:
    case 4:
      return {score, "okay", "Usable. Longer or more words would be safer."};
    case 5:
    case 6:
      return {score, "strong", "Good. Hard to guess."};
    default:
      return {score, "very strong", "Excellent. This is very hard to crack."};
  }
}

}  // namespace

Strength PasswordStrength(std::string_view text) {
  if (text.empty()) return {0, "(empty)", "Type a phrase"};
  std::u16string phrase = ToUtf16(text);
  // The copy is of the phrase itself: gone before the score leaves.
  struct Wipe {
    // A reference, so the destructor clears the phrase's own buffer; `wipe` is declared after
    // `phrase` and is therefore destroyed before it.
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
    // Counts runs, not characters: "a--b-c" has two.
    if (separator && !in_run) ++runs;
    in_run = separator;
    if (i >= 2 && !IsLineBreak(c) && phrase[i - 1] == c && phrase[i - 2] == c) triple = true;
  }
  const std::size_t length = phrase.size();
  int score = 0;
  // One point per threshold reached, so 16 units give 3. With 2 for variety and 2 for separators
  // the sum can reach 8, which the clamp lowers to 7.
  for (const std::size_t threshold : {8u, 12u, 16u, 24u}) score += length >= threshold ? 1 : 0;
  score += std::min(lower + upper + digit + other, 2);
  if (runs >= 3) ++score;
  if (runs >= 4) ++score;
  if (triple) score -= 2;
  if (HasWeakBeginning(phrase)) score -= 4;
  // The caps follow all additions. "a-b-c-d" earns 3 but has 7 units and drops to 1; "Tr0ubador9"
  // earns 3 but has no separator and drops to 2, below the gate.
  if (length < 8 && score > 1) score = 1;
  if (length < 12 && runs == 0 && score > 2) score = 2;
  return Verdict(std::clamp(score, 0, 7));
}

}  // namespace dovro::vault
