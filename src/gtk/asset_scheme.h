#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/asset_server.h"
#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// Serves the page to every web view from `server` under `scheme`.
std::unique_ptr<WebViewExtension> MakeAssetScheme(std::string scheme,
                                                  std::unique_ptr<AssetServer> server);

}  // namespace dovro::gtk
