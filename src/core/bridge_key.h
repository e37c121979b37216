#pragma once

#include <string>
#include <string_view>

namespace dovro {

// Random per-process secret that the page-start script holds privately and sends with every
// call, so that only the page the shell set up can reach the commands.
class BridgeKey {
 public:
  // Draws 32 bytes from the system's random source (libsodium must be initialised).
  static BridgeKey Generate();

  const std::string& Hex() const { return hex_; }
  // Constant time in the content of `candidate`; its length is not a secret.
  bool Matches(std::string_view candidate) const;

 private:
  explicit BridgeKey(std::string hex) : hex_(std::move(hex)) {}
  std::string hex_;
};

}  // namespace dovro
