#include "core/nonce.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dovro {

std::uint64_t SystemNonceSource::Next() {
  std::uint64_t value = 0;
  // getentropy exists on both Linux and macOS and never returns short for 8 bytes.
  if (getentropy(&value, sizeof value) != 0) {
    std::fprintf(stderr, "failed to get random bytes: %s\n", std::strerror(errno));
    std::abort();
  }
  return value;
}

}  // namespace dovro
