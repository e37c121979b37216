/*
 * Makes the per-process key as 64 hex digits and matches candidates against all of it, never a
 * prefix.
 */
#include "core/bridge_key.h"

#include <sodium.h>

#include <array>

namespace dovro {

BridgeKey BridgeKey::Generate() {
  std::array<unsigned char, 32> raw{};
  randombytes_buf(raw.data(), raw.size());
  // One character beyond the 64 digits holds the NUL that sodium_bin2hex writes; pop_back drops
  // it.
  std::string hex(raw.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  sodium_memzero(raw.data(), raw.size());
  hex.pop_back();
  return BridgeKey(std::move(hex));
}

bool BridgeKey::Matches(std::string_view candidate) const {
  if (candidate.size() != hex_.size()) return false;
  return sodium_memcmp(candidate.data(), hex_.data(), hex_.size()) == 0;
}

}  // namespace dovro
