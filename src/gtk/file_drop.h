#pragma once

#include <memory>

#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// Files dropped on the window from another program (a file manager offers them as a list of
// file:// URIs) reach the page as files. The web view itself shows such a drag to the page as a
// link and gives its drop no files, so the drop would highlight the drop zone and load nothing.
// This extension hands the first dropped file to the page's entry point for delivered files
// (DeliverFile: read off the main thread, by the same rules as a pick). The web view's own drop of
// those files never happens: on a text box it would insert the file's address. An address that
// names another machine is refused rather than read as a local file of the same path.
std::unique_ptr<WebViewExtension> MakeFileDrop();

}  // namespace dovro::gtk
