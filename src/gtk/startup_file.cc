#include "gtk/startup_file.h"

#include <string>
#include <utility>

#include "gtk/file_delivery.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

class StartupFile final : public WebViewExtension {
 public:
  explicit StartupFile(std::string path) : path_(std::move(path)) {}

  void ConfigureWebView(App&, Window& window, WebKitUserContentManager*) override {
    g_signal_connect(window.WebView(), "load-changed", G_CALLBACK(&StartupFile::OnLoadChanged),
                     this);
  }

 private:
  // The extension lives as long as the app, and so longer than any of its web views.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&OnLoadChanged), self);
    // Once: a reload of the page starts empty, as the page always does.
    DeliverFile(view, static_cast<StartupFile*>(self)->path_);
  }

  std::string path_;
};

}  // namespace

std::unique_ptr<WebViewExtension> MakeStartupFile(std::string path) {
  return std::make_unique<StartupFile>(std::move(path));
}

}  // namespace dovro::gtk
