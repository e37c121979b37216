#pragma once

#include <cstdint>
#include <vector>

namespace dovro_tools {

// How the mark sits on its square: on a rounded square with a transparent margin (the desktop's
// and the packages' icons), or on a ground that fills the whole square, for platforms that cut
// their own shape out of it (a web app's "maskable" icon: the door stays inside the central
// circle of 80% of the side that every such shape keeps).
enum class IconShape { kRoundedSquare, kFullBleed };

// Draws the application mark (a vault door on a rounded square) at any size, straight RGBA.
// Drawn per size rather than scaled, so the small icons stay crisp.
std::vector<std::uint8_t> DrawIcon(int size, IconShape shape = IconShape::kRoundedSquare);

}  // namespace dovro_tools
