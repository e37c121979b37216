#pragma once

#include <memory>
#include <string>

#include "gtk/web_view_extension.h"

namespace dovro::gtk {

// The file named on the command line (`dovro FILE`, which is how a file manager opens a vault
// with DOVRO), handed to the page as a dropped file is once the page has loaded: the page decides
// when it takes it (once it is ready), which panel shows it and where the focus goes. `path` is
// absolute, so it names the file the user meant whatever the process's folder later is.
std::unique_ptr<WebViewExtension> MakeStartupFile(std::string path);

}  // namespace dovro::gtk
