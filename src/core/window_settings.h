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

struct WindowFit {
  WindowSize size;
  WindowSize minimum;
  bool operator==(const WindowFit&) const = default;
};

// The size and minimum size a window opens with where the room for its content (the usable area of
// the monitor, less its panels and the window's own title bar, in the same logical pixels) is
// `room`: the settings' sizes where they fit, shrunk to the room where not, so the whole window
// stays on screen and within reach. An unknown room (zero or less) leaves the sizes alone.
WindowFit FitWindow(const WindowSettings& settings, WindowSize room);

// The one window of the application, showing the page document from the asset scheme.
WindowSettings MainWindowSettings(const std::string& asset_origin);

}  // namespace dovro
