#include "core/window_settings.h"

#include <algorithm>

#include "core/app_identity.h"

namespace dovro {

WindowFit FitWindow(const WindowSettings& settings, WindowSize room) {
  auto fit = [](int wanted, int available) {
    return available <= 0 ? wanted : std::min(wanted, available);
  };
  const WindowSize minimum{fit(settings.min_width, room.width),
                           fit(settings.min_height, room.height)};
  return {{std::max(minimum.width, fit(settings.width, room.width)),
           std::max(minimum.height, fit(settings.height, room.height))},
          minimum};
}

WindowSettings MainWindowSettings(const std::string& asset_origin) {
  WindowSettings settings;
  settings.label = "main";
  settings.title = std::string(kProductName);
  settings.url = asset_origin + "/index.html";
  settings.width = 1100;
  settings.height = 820;
  // Small enough for a 1920x1080 screen at scale 2 (540 logical pixels, less a panel and a title
  // bar) and a 1366x768 one; below it the panels scroll between the header and the footer. A
  // smaller screen (1366x768 at scale 2: 384 logical pixels) lowers it to what fits.
  settings.min_width = 520;
  settings.min_height = 460;
  return settings;
}

}  // namespace dovro
