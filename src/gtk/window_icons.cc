/*
 * Wraps each image's packed 8-bit RGBA rows, width * 4 bytes apart, in a pixbuf with no destroy
 * callback, so the pixels must outlive the list.
 */
#include "gtk/window_icons.h"

namespace dovro::gtk {

GList* WindowIconList(std::span<const IconImage> icons) {
  GList* list = nullptr;
  for (const IconImage& icon : icons) {
    list = g_list_append(
        list, gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(icon.rgba.data()),
                                       GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                       icon.width * 4, nullptr, nullptr));
  }
  return list;
}

}  // namespace dovro::gtk
