#include "core/window_settings.h"

#include <gtest/gtest.h>

namespace dovro {
namespace {

TEST(OpeningSizeTest, FitsTheWorkAreaButKeepsTheMinimum) {
  const WindowSettings main = MainWindowSettings("app://localhost");
  struct Case {
    WindowSize area;
    WindowSize expected;
  };
  const Case cases[] = {
      {{1920, 1080}, {1100, 820}},  // fits: unchanged
      {{1100, 820}, {1100, 820}},   // exactly
      {{1280, 776}, {1100, 776}},   // a 1280x800 screen with a panel: height only
      {{1280, 800}, {1100, 800}},   // 2560x1600 at scale 2
      {{960, 540}, {960, 540}},     // 1920x1080 at scale 2: fits whole
      {{960, 500}, {960, 500}},     // the same with a panel
      {{683, 384}, {683, 460}},     // 1366x768 at scale 2: the minimum height wins
      {{400, 300}, {520, 460}},     // tiny: the minimum size
      {{0, 0}, {1100, 820}},        // no monitor known
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpeningSize(main, c.area), c.expected) << c.area.width << "x" << c.area.height;
  }
}

}  // namespace
}  // namespace dovro
