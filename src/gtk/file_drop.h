#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/dropped_file.h"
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

// Adds `name` (shown as the page would show it) and `data` (the bytes in Base64) to the
// arguments of a page script that rebuilds the file as a File.
void AddFileArguments(GVariantBuilder& args, const DroppedFile& file);

// `script` (an async function body given those arguments) with `await fileFromArguments()` at
// hand, which gives the File back without holding the page while it is rebuilt.
std::string WithFileFromArguments(std::string_view script);

}  // namespace dovro::gtk
