// The packaging icons are committed; the executable's pixels are drawn at build time. Both come
// from the same drawing, so a stale committed icon shows up here.

#include "core/app_icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>

namespace dovro {
namespace {

TEST(AppIconTest, CommittedPngMatchesTheEmbeddedPixels) {
  const IconImage& icon = AppIcon();
  ASSERT_EQ(icon.width, 1024);
  ASSERT_EQ(icon.height, 1024);
  ASSERT_EQ(icon.rgba.size(), 1024u * 1024u * 4u);

  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) png = gdk_pixbuf_new_from_file(DOVRO_SOURCE_DIR "/icons/icon.png", &error);
  ASSERT_NE(png, nullptr) << error->message
                          << " (rebuild with: cmake --build <dir> --target icons)";
  ASSERT_EQ(gdk_pixbuf_get_width(png), 1024);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(png));
  const std::size_t stride = gdk_pixbuf_get_rowstride(png);
  const guchar* pixels = gdk_pixbuf_read_pixels(png);
  bool same = true;
  for (std::size_t y = 0; y < 1024 && same; ++y) {
    same = std::memcmp(pixels + y * stride, icon.rgba.data() + y * 4096, 4096) == 0;
  }
  EXPECT_TRUE(same) << "icons/icon.png is stale: cmake --build <dir> --target icons";
}

}  // namespace
}  // namespace dovro
