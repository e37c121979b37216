#pragma once

#include <memory>

#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// Lets WebKitWebDriver drive the window, for tests. Linked only into the test build of the app:
// it opens an inspector port, which the shipped app must never do.
std::unique_ptr<WebViewExtension> MakeAutomation();

}  // namespace dovro::gtk
