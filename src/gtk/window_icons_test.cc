#include "gtk/window_icons.h"

#include <gtest/gtest.h>

#include <vector>

namespace dovro::gtk {
namespace {

// Windows get the small sizes only, smallest first, each drawn at its size; the full drawing is
// never handed to GDK, which would convert every pixel of it when showing the window.
TEST(WindowIconsTest, WindowsGetTheSmallSizesSmallestFirst) {
  std::vector<int> sizes;
  for (const IconImage& icon : AppWindowIcons()) {
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_EQ(icon.rgba.size(), std::size_t{4} * icon.width * icon.height);
    sizes.push_back(icon.width);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));
}

// The list only wraps the executable's pixels: nothing is scaled or copied while the app starts.
TEST(WindowIconsTest, ListBorrowsThePixelsInOrder) {
  g_autolist(GdkPixbuf) list = WindowIconList(AppWindowIcons());
  ASSERT_EQ(g_list_length(list), AppWindowIcons().size());
  std::size_t i = 0;
  for (GList* l = list; l != nullptr; l = l->next, ++i) {
    auto* pixbuf = static_cast<GdkPixbuf*>(l->data);
    const IconImage& icon = AppWindowIcons()[i];
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), icon.width);
    EXPECT_EQ(gdk_pixbuf_read_pixels(pixbuf), reinterpret_cast<const guchar*>(icon.rgba.data()));
  }
}

}  // namespace
}  // namespace dovro::gtk
