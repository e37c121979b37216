#pragma once

#include <memory>

#include "core/dropped_file.h"
#include "core/result.h"
#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// The file named on the command line (`dovro FILE`, which is how a file manager opens a vault
// with DOVRO). Once the page is ready, the Open panel is shown and the file reaches its drop
// zone as a dropped file would, so the page's own checks (size, text, encoding) decide and its
// status line says what happened; a file that could not be read is reported there as a failed
// drop is. The phrase field then has the focus: the phrase is the user's to type.
std::unique_ptr<WebViewExtension> MakeStartupFile(Result<DroppedFile> file);

}  // namespace dovro::gtk
