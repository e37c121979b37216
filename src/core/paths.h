#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dovro {

// Reads an environment variable as raw bytes; empty when unset.
using GetEnv = std::function<std::optional<std::string>(const char* name)>;
GetEnv ProcessEnv();

// HOME (else USERPROFILE) joined with Downloads when that is a directory, else the home itself;
// empty when neither variable is set.
std::optional<std::string> SaveStartDir(const GetEnv& env);

// The last component of `path` when it is an ordinary name in valid UTF-8.
std::optional<std::string> BaseName(std::string_view path);

}  // namespace dovro
