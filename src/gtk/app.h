#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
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

// Removes the toolkit's own options (--display and the like) from the arguments without opening
// a display, so that what remains is the app's to read.
void TakeToolkitOptions(int* argc, char*** argv);

// The display that could not be opened: its name as given (--display or DISPLAY), empty when
// none was named.
struct DisplayUnavailable {
  std::string name;
};

// Opens the display the toolkit was told to use. Separate from App::Build so that its failure,
// the one start-up failure a user causes and can mend, is told apart from a broken build.
Result<Success, DisplayUnavailable> OpenDisplay(int* argc, char*** argv);

struct AppConfig {
  std::vector<WindowSettings> windows;  // created once the event loop is ready
  std::vector<Menu> menu;               // given to every window as its menu bar
  std::span<const IconImage> icons;     // default icon of every window, smallest first
  // Runs once on the main thread after the windows exist, before any user input.
  std::function<void(class App&)> setup;
  std::vector<std::unique_ptr<WebViewExtension>> extensions;
  // Only test builds set this: web views are then built for a WebDriver session.
  bool automation = false;
  // Web views composite with WebKit's own policy instead of never.
  bool hardware_acceleration = false;
  // Asked on the main thread before a user's quit or close of the last window ends the app;
  // false keeps it running. Unset: always true.
  std::function<bool(class Window&)> may_end;
};

// The GTK window shell: owns the event loop, the shared web context and the windows. Everything
// here runs on the main thread, except Dispatch.
class App final : public UiDispatcher {
 public:
  // Initialises the toolkit (opening the display unless OpenDisplay already did) and the web
  // context. Fails when there is no display.
  static Result<std::unique_ptr<App>> Build(AppConfig config, int* argc, char*** argv);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop until the last window closes or Quit. Creating the configured windows
  // is the first thing it does; a failure there writes "Failed to setup app: ..." and aborts.
  int Run();
  void Quit();
  // A user's quit (the menu, its shortcut): asks `may_end` first, over `from`.
  void RequestQuit(Window& from);
  // Whether the user may end the app now from `window`; asks `may_end` at most once at a time.
  bool MayEnd(Window& window);

  Window* FindWindow(std::string_view label);
  WebKitWebContext* Context() const { return context_.get(); }
  const AppConfig& Config() const { return config_; }

  // Safe from any thread. Once the event loop has ended, a task is dropped (destroyed uncalled)
  // instead of being queued where nothing would ever run it.
  void Dispatch(std::function<void()> task) override;

 private:
  struct Task;
  static gboolean RunTask(gpointer data);
  static void DestroyTask(gpointer data);
  // Drops every task still queued for the main thread and refuses new ones: whoever waits on
  // one of them hears at once that the application is closing.
  void CloseDispatch();

  explicit App(AppConfig config);
  void OnReady();
  Result<Window*> CreateWindow(const WindowSettings& settings);
  void OnWindowDestroyed(Window* window);

  // Declared first, so they outlive the extensions in `config_`: worker threads finishing their
  // tasks while an extension shuts down may still dispatch (and be refused).
  std::mutex tasks_mu_;
  bool dispatch_closed_ = false;
  std::uint64_t next_task_ = 0;
  std::map<std::uint64_t, guint> queued_;  // task number -> its idle source

  AppConfig config_;
  struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  std::unique_ptr<WebKitWebContext, ObjectUnref> context_;
  std::vector<std::unique_ptr<Window>> windows_;
  bool quitting_ = false;
  GMainLoop* loop_ = nullptr;  // while Run runs
  bool asking_to_end_ = false;

  friend class Window;
};

}  // namespace dovro::gtk
