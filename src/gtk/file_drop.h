#pragma once

#include <memory>

#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// Files dropped on the window from another program (a file manager offers them as a list of
// file:// URIs) reach the page as files. The web view itself shows such a drag to the page as a
// link and gives its drop no files, so the drop would highlight the drop zone and load nothing.
// This extension reads the first dropped file and hands its bytes and name to the page as a drop
// event on the element under the pointer, so the page's own drop handling (and every check it
// makes) decides what happens, exactly as for a file dropped inside a browser. The web view's own
// drop of those files never happens: on a text box it would insert the file's address.
std::unique_ptr<WebViewExtension> MakeFileDrop();

}  // namespace dovro::gtk
