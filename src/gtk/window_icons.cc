#include "gtk/window_icons.h"

#include <algorithm>

namespace dovro::gtk {

GList* WindowIconList(const IconImage& icon) {
  // The pixels are a constant of the executable: the pixbuf borrows them.
  g_autoptr(GdkPixbuf) full = gdk_pixbuf_new_from_data(
      reinterpret_cast<const guchar*>(icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
      icon.height, icon.width * 4, nullptr, nullptr);
  // One filtered pass over the full drawing, then the small sizes from that copy: each pass over
  // a million pixels is time the window waits for before it can be shown.
  const int largest = std::min({kLargestWindowIcon, icon.width, icon.height});
  GdkPixbuf* top = gdk_pixbuf_scale_simple(full, largest, largest, GDK_INTERP_HYPER);
  GList* list = nullptr;
  for (int size : {16, 24, 32, 48, 64}) {
    if (size < largest) {
      list = g_list_append(list, gdk_pixbuf_scale_simple(top, size, size, GDK_INTERP_HYPER));
    }
  }
  return g_list_append(list, top);
}

}  // namespace dovro::gtk
