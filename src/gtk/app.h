#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/app_icon.h"
#include "core/menu_model.h"
#include "core/result.h"
#include "core/ui_dispatcher.h"
#include "core/window_settings.h"
#include "gtk/web_view_extension.h"

namespace dovro::gtk {

class Window;

struct AppConfig {
  std::vector<WindowSettings> windows;  // created once the event loop is ready
  std::vector<Menu> menu;               // given to every window as its menu bar
  const IconImage* icon = nullptr;      // default icon of every window
  // Runs once on the main thread after the windows exist, before any user input.
  std::function<void(class App&)> setup;
  std::vector<std::unique_ptr<WebViewExtension>> extensions;
  // Only test builds set this: web views are then built for a WebDriver session.
  bool automation = false;
  // Web views composite with WebKit's own policy instead of never.
  bool hardware_acceleration = false;
};

// The GTK window shell: owns the event loop, the shared web context and the windows. Everything
// here runs on the main thread, except Dispatch.
class App final : public UiDispatcher {
 public:
  // Initialises the toolkit and the web context. Fails when there is no display.
  static Result<std::unique_ptr<App>> Build(AppConfig config, int* argc, char*** argv);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop until the last window closes or Quit. Creating the configured windows
  // is the first thing it does; a failure there writes "Failed to setup app: ..." and aborts.
  int Run();
  void Quit();

  Window* FindWindow(std::string_view label);
  WebKitWebContext* context() const { return context_; }
  const AppConfig& config() const { return config_; }

  void Dispatch(std::function<void()> task) override;

 private:
  explicit App(AppConfig config);
  void OnReady();
  Result<Window*> CreateWindow(const WindowSettings& settings);
  void OnWindowDestroyed(Window* window);

  AppConfig config_;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::unique_ptr<Window>> windows_;
  bool quitting_ = false;

  friend class Window;
};

}  // namespace dovro::gtk
