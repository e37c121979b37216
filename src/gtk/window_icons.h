#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>

#include "core/app_icon.h"

namespace dovro::gtk {

// The images as a list for gtk_window_set_default_icon_list, in their order. The pixbufs borrow
// the pixels (a constant of the executable): nothing is converted or scaled at start-up. The
// caller owns the list and its pixbufs (g_list_free_full with g_object_unref).
GList* WindowIconList(std::span<const IconImage> icons);

}  // namespace dovro::gtk
