#pragma once

#include <cstdint>
#include <vector>

namespace dovro_tools {

// Draws the application mark (a vault door on a rounded square) at any size, straight RGBA.
// Drawn per size rather than scaled, so the small icons stay crisp.
std::vector<std::uint8_t> DrawIcon(int size);

}  // namespace dovro_tools
