#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace dovro::gtk {

// Hands the page a file the user gave the app outside the page (dropped on the window from
// another program, or named as `dovro FILE`): the file's shown name at once, so the page can say
// it is loading, then its text (read by the same rules as a pick, ReadVaultFile), or its bytes
// when they are no vault text (the page may read a picture of a printed sheet), or why there is
// none. The file is read on a thread of its own: a slow or hung file system never holds the window.
// What the page makes of it (which panel, which status, where the focus goes) is the page's.
void DeliverFile(WebKitWebView* view, const std::string& path);

// A file the shell refuses to read (a drop naming another host): the page hears of it as of a
// file that could not be read.
void DeliverUnreadable(WebKitWebView* view, const std::string& name);

}  // namespace dovro::gtk
