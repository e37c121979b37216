#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/result.h"
#include "core/window_settings.h"

namespace dovro::gtk {

class App;

// One top-level window holding a menu bar and a web view. Owned by App; destroyed with its
// GtkWindow.
class Window {
 public:
  static Result<std::unique_ptr<Window>> Create(App& app, const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& Label() const { return settings_.label; }
  GtkWindow* Toplevel() const { return window_; }
  WebKitWebView* WebView() const { return web_view_; }

  Status Show();
  Status Focus();
  void Close();  // as the close button does: the app ends when no window is left
  void Minimize();
  void ToggleMaximized();
  void ToggleFullScreen();
  void ExecuteEditingCommand(const char* command);

 private:
  friend class App;
  Window(App& app, WindowSettings settings) : app_(app), settings_(std::move(settings)) {}
  void Destroy();  // without telling the app, which is going away itself

  App& app_;
  WindowSettings settings_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  gulong destroy_handler_ = 0;
};

}  // namespace dovro::gtk
