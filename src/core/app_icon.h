#pragma once

#include <string_view>

namespace dovro {

// The application icon as straight (non-premultiplied) RGBA, 8 bits a channel, rows top down.
struct IconImage {
  int width;
  int height;
  std::string_view rgba;
};

// Defined by source the icon tool generates at build time.
const IconImage& AppIcon();

}  // namespace dovro
