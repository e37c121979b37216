#include "core/window_settings.h"

#include <gtest/gtest.h>

namespace dovro {
namespace {

TEST(FitWindowTest, FitsTheRoomMinimumSizeIncluded) {
  const WindowSettings main = MainWindowSettings("app://localhost");
  struct Case {
    WindowSize room;
    WindowSize size;
    WindowSize minimum;
  };
  const Case cases[] = {
      {{1920, 1080}, {1100, 820}, {520, 460}},  // fits: unchanged
      {{1100, 820}, {1100, 820}, {520, 460}},   // exactly
      {{1280, 776}, {1100, 776}, {520, 460}},   // a 1280x800 screen with a panel: height only
      {{1366, 731}, {1100, 731}, {520, 460}},   // 1366x768 less a 37-pixel title bar
      {{960, 540}, {960, 540}, {520, 460}},     // 1920x1080 at scale 2: fits whole
      {{960, 500}, {960, 500}, {520, 460}},     // the same with a panel
      {{683, 384}, {683, 384}, {520, 384}},     // 1366x768 at scale 2: the minimum shrinks
      {{683, 347}, {683, 347}, {520, 347}},     // ... less a title bar
      {{400, 300}, {400, 300}, {400, 300}},     // tiny: all of it
      {{0, 0}, {1100, 820}, {520, 460}},        // no monitor known
  };
  for (const Case& c : cases) {
    const WindowFit fit = FitWindow(main, c.room);
    EXPECT_EQ(fit.size, c.size) << c.room.width << "x" << c.room.height;
    EXPECT_EQ(fit.minimum, c.minimum) << c.room.width << "x" << c.room.height;
  }
}

}  // namespace
}  // namespace dovro
