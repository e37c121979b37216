#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/app_icon.h"

namespace dovro::gtk {

// The largest image windows are given. GDK turns the whole list into one X11 property when a
// window is shown, so every pixel listed is converted then: the full 1024 pixel drawing cost
// ~175 ms there, and X drops images of 256 pixels and more anyway. The full size stays with the
// installed icon files.
inline constexpr int kLargestWindowIcon = 128;

// Copies of `icon` for windows, smallest first, none larger than kLargestWindowIcon. The caller
// owns the list and its pixbufs (g_list_free_full with g_object_unref).
GList* WindowIconList(const IconImage& icon);

}  // namespace dovro::gtk
