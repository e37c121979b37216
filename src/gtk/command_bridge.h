#pragma once

#include <memory>

#include "core/page_policy.h"
#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// The page's way to the native commands: a page-start script defining `window.__DOVRO__` and
// the second scheme its calls travel over, with the dialogs and the clipboard they use.
std::unique_ptr<WebViewExtension> MakeCommandBridge(const PagePolicy& policy);

}  // namespace dovro::gtk
