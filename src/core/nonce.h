#pragma once

#include <cstdint>
#include <string>

namespace dovro {

// Where per-response nonces come from; tests swap in a predictable source.
class NonceSource {
 public:
  virtual ~NonceSource() = default;
  virtual std::uint64_t Next() = 0;
};

// 8 bytes of the operating system's secure random source, read in the machine's byte order. A
// failing source stops the process: serving the page with a guessable nonce would be worse.
class SystemNonceSource final : public NonceSource {
 public:
  std::uint64_t Next() override;
};

// Decimal, no leading zeros.
inline std::string FormatNonce(std::uint64_t nonce) { return std::to_string(nonce); }

}  // namespace dovro
