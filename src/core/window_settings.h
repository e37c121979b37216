#pragma once

#include <string>

namespace dovro {

// What a window shell needs to create a window; everything else is the shell's default.
struct WindowSettings {
  std::string label;
  std::string title;
  std::string url;
  int width = 0;  // inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = true;
  bool resizable = true;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size a window opens at on a screen whose usable area (the monitor less its panels, in the
// same logical pixels) is `area`: the settings' size where it fits, shrunk to the area where not,
// but never below the minimum size. An unknown area (zero or less) leaves the size alone.
WindowSize OpeningSize(const WindowSettings& settings, WindowSize area);

// The one window of the application, showing the page document from the asset scheme.
WindowSettings MainWindowSettings(const std::string& asset_origin);

}  // namespace dovro
