#pragma once

// An environment made of a fixed table, for tests of what the program reads from its environment.

#include <map>
#include <optional>
#include <string>

#include "core/paths.h"

namespace dovro {

inline GetEnv FakeEnv(const std::map<std::string, std::string>& vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace dovro
