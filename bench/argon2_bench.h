#pragma once

#include <vector>

namespace dovro::bench {

// Argon2id as the page runs it (32-byte output), once per cost row; `runs` holds the repetition
// count of each row in table order (quick, strong, vault, hostile maximum).
void RegisterArgon2Benchmarks(const std::vector<int>& runs);

}  // namespace dovro::bench
