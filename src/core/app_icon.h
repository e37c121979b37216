#pragma once

#include <span>
#include <string_view>

namespace dovro {

// The application icon as straight (non-premultiplied) RGBA, 8 bits a channel, rows top down.
struct IconImage {
  int width;
  int height;
  std::string_view rgba;
};

// Defined by sources the icon tool generates at build time, from the one drawing.
// The full 1024 x 1024 drawing (the committed packaging icons are checked against it).
const IconImage& AppIcon();
// The drawing at each size a window is given, smallest first, none of 256 pixels or more: GDK
// converts every listed pixel into one X11 property when a window is shown, and X drops images
// that large anyway.
std::span<const IconImage> AppWindowIcons();

}  // namespace dovro
