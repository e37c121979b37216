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

// The one window of the application, showing the page document from the asset scheme.
WindowSettings MainWindowSettings(const std::string& asset_origin);

}  // namespace dovro
