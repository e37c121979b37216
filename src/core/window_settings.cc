#include "core/window_settings.h"

#include <algorithm>

#include "core/app_identity.h"

namespace dovro {

WindowSize OpeningSize(const WindowSettings& settings, WindowSize area) {
  auto fit = [](int wanted, int minimum, int available) {
    if (available <= 0) return wanted;
    return std::max(minimum, std::min(wanted, available));
  };
  return {fit(settings.width, settings.min_width, area.width),
          fit(settings.height, settings.min_height, area.height)};
}

WindowSettings MainWindowSettings(const std::string& asset_origin) {
  WindowSettings settings;
  settings.label = "main";
  settings.title = std::string(kProductName);
  settings.url = asset_origin + "/index.html";
  settings.width = 1100;
  settings.height = 820;
  // Small enough for a 1920x1080 screen at scale 2 (540 logical pixels, less a panel and a title
  // bar) and a 1366x768 one; below it the panels scroll between the header and the footer.
  settings.min_width = 520;
  settings.min_height = 460;
  return settings;
}

}  // namespace dovro
