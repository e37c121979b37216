#include "vault/passphrase.h"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace dovro::vault {
namespace {

// Generated at build time from the page's word list, so that the two can never drift apart.
constexpr std::string_view kWords[] = {
#include "vault/passphrase_words.inc"
};

}  // namespace

std::span<const std::string_view> PassphraseWords() { return kWords; }

std::string GeneratePassphrase() {
  const auto count = static_cast<std::uint32_t>(std::size(kWords));
  std::string phrase;
  for (int i = 0; i < 4; ++i) {
    phrase += kWords[randombytes_uniform(count)];
    phrase += '-';
  }
  phrase += static_cast<char>('0' + randombytes_uniform(10));
  phrase += static_cast<char>('0' + randombytes_uniform(10));
  return phrase;
}

}  // namespace dovro::vault
