#pragma once

#include <sys/resource.h>

// A core file holds the process's memory: a phrase being stretched, a message being typed or
// opened. With the limit at 0 (soft and hard, so nothing started later can raise it again) no
// crash or Ctrl-\ writes one, and every process started from here (WebKit's web and network
// processes) inherits the same limit.
namespace dovro {

inline bool ForbidCoreDumps() {
  const struct rlimit none {0, 0};
  return ::setrlimit(RLIMIT_CORE, &none) == 0;
}

}  // namespace dovro
