#pragma once

#include <span>
#include <string>
#include <string_view>

namespace dovro::vault {

// The app's 180 words, taken from its own list when this program is built.
std::span<const std::string_view> PassphraseWords();

// Four list words and two digits joined by hyphens (about 36.6 bits), drawn with libsodium's
// uniform generator. Needs InitCrypto() first.
std::string GeneratePassphrase();

}  // namespace dovro::vault
