#include "gtk/window_icons.h"

#include <gtest/gtest.h>

#include <vector>

namespace dovro::gtk {
namespace {

std::vector<int> Sizes(GList* list) {
  std::vector<int> sizes;
  for (GList* l = list; l != nullptr; l = l->next) {
    auto* pixbuf = static_cast<GdkPixbuf*>(l->data);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
    sizes.push_back(gdk_pixbuf_get_width(pixbuf));
  }
  return sizes;
}

// Windows get the small sizes only, smallest first; the full drawing is never handed to GDK,
// which would convert every pixel of it when showing the window.
TEST(WindowIconsTest, ListStopsAtTheLargestWindowSize) {
  g_autolist(GdkPixbuf) list = WindowIconList(AppIcon());
  EXPECT_EQ(Sizes(list), (std::vector<int>{16, 24, 32, 48, 64, 128}));
}

TEST(WindowIconsTest, SmallDrawingIsNotScaledUp) {
  const std::string pixels(std::size_t{40} * 40 * 4, '\x7f');
  const IconImage small{40, 40, pixels};
  g_autolist(GdkPixbuf) list = WindowIconList(small);
  EXPECT_EQ(Sizes(list), (std::vector<int>{16, 24, 32, 40}));
}

}  // namespace
}  // namespace dovro::gtk
