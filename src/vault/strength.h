#pragma once

#include <string>
#include <string_view>

#include "vault/messages.h"

// A quick strength estimate of a phrase, 0 to 7, from length, character variety, separators and
// two obvious weaknesses. It gates sealing as the app's Lock panel does; it is not a dictionary
// search.
namespace dovro::vault {

inline constexpr int kMinStrengthScore = 3;

// The Lock panel's refusal of a phrase below the gate.
inline constexpr std::string_view kTooWeakToLock = messages::kTooWeakToLock;

struct Strength {
  int score = 0;
  std::string label;
  std::string hint;
};

// The phrase as UTF-8, measured in UTF-16 code units as the app measures it.
Strength PasswordStrength(std::string_view phrase);

}  // namespace dovro::vault
