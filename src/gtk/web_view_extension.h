#pragma once

#include <webkit2/webkit2.h>

namespace dovro::gtk {

class App;
class Window;

// How features beyond the page itself (the command bridge, its dialogs and clipboard) plug into
// the shell without the shell knowing them. Extensions are handed to the app before it is built
// and live as long as it.
class WebViewExtension {
 public:
  virtual ~WebViewExtension() = default;

  // Once, on the shared web context, before any web view exists: register URI schemes here
  // (webkit_web_context_register_uri_scheme) and keep `app` for UiDispatcher::Dispatch.
  virtual void ConfigureContext(App& app, WebKitWebContext* context) {
    (void)app;
    (void)context;
  }

  // For every new web view, before it starts loading its page: add page-start scripts
  // (webkit_user_content_manager_add_script) and script message handlers to `content`, or
  // connect signals of window.web_view().
  virtual void ConfigureWebView(App& app, Window& window, WebKitUserContentManager* content) {
    (void)app;
    (void)window;
    (void)content;
  }
};

}  // namespace dovro::gtk
