#pragma once

#include <string>
#include <vector>

// The commands of dovro-cli. Each returns the process exit status: 0 done, 1 a vault that would
// not open with the phrase (wrong phrase, tampered), 2 a usage error, unreadable input or a
// vault that is not well formed.
namespace dovro::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNotOpened = 1;
inline constexpr int kExitUsage = 2;

int RunCommandLine(const std::vector<std::string>& args);

}  // namespace dovro::cli
