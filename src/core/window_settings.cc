#include "core/window_settings.h"

#include "core/app_identity.h"

namespace dovro {

WindowSettings MainWindowSettings(const std::string& asset_origin) {
  WindowSettings settings;
  settings.label = "main";
  settings.title = std::string(kProductName);
  settings.url = asset_origin + "/index.html";
  settings.width = 1100;
  settings.height = 820;
  settings.min_width = 520;
  settings.min_height = 560;
  return settings;
}

}  // namespace dovro
