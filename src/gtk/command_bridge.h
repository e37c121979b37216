#pragma once

#include <memory>

#include "core/page_policy.h"
#include "core/vault_keeping.h"
#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// The page's way to the native commands: a page-start script defining `window.__DOVRO__` and
// the second scheme its calls travel over, with the dialogs and the clipboard they use. The page's
// reports about its latest vault land in `keeping`, which outlives the app.
std::unique_ptr<WebViewExtension> MakeCommandBridge(const PagePolicy& policy,
                                                    VaultKeeping& keeping);

}  // namespace dovro::gtk
