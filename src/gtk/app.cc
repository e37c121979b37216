#include "gtk/app.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/app_identity.h"
#include "gtk/lent_data.h"
#include "gtk/startup_trace.h"
#include "gtk/window.h"
#include "gtk/window_icons.h"

namespace dovro::gtk {

namespace {

void SetDefaultIcon(std::span<const IconImage> icons) {
  g_autolist(GdkPixbuf) list = WindowIconList(icons);  // the list holds a reference to each image
  gtk_window_set_default_icon_list(list);
}

// The file dialogs would otherwise add every vault saved or opened to GTK's recently-used list,
// shared with every program of the desktop: a trail a privacy tool must not leave. Turning the
// setting off hides "Recent" in the dialogs but is not enough: GTK still records the choice and
// then, because the setting is off, rewrites the shared file empty, wiping other programs'
// entries. It writes that file from its class "changed" handler, which this process replaces with
// one that leaves the file alone, and once more when gtk_main returns, which is why App::Run runs
// a main loop of its own instead.
void KeepOutOfRecentFiles() {
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  auto* manager_class = static_cast<GtkRecentManagerClass*>(
      g_type_class_ref(GTK_TYPE_RECENT_MANAGER));  // kept for the life of the process
  manager_class->changed = [](GtkRecentManager*) {};
}

// The program name is the app id a Wayland compositor gets and, with the class, the X window's
// WM_CLASS: the desktop matches either to the desktop entry of that name for the window's name and
// icon, and it must be set before the display opens.
void NameTheProgram() {
  const std::string id(kAppId);
  g_set_prgname(id.c_str());
  gdk_set_program_class(id.c_str());
}

}  // namespace

void TakeToolkitOptions(int* argc, char*** argv) {
  NameTheProgram();
  // Never fails in GTK 3 (it only warns about a malformed toolkit option); the display is
  // opened, and its failure reported, by App::Build.
  (void)gtk_parse_args(argc, argv);
}

Result<Success, DisplayUnavailable> OpenDisplay(int* argc, char*** argv) {
  NameTheProgram();
  if (gtk_init_check(argc, argv)) return Success{};
  // --display if it was given, else what the environment named.
  const char* name = gdk_get_display_arg_name();
  if (name == nullptr || *name == '\0') name = g_getenv("DISPLAY");
  return DisplayUnavailable{name ? name : ""};
}

App::App(AppConfig config) : config_(std::move(config)) {}

App::~App() {
  CloseDispatch();
  quitting_ = true;
  for (auto& window : windows_) window->Destroy();
  windows_.clear();
}

Result<std::unique_ptr<App>> App::Build(AppConfig config, int* argc, char*** argv) {
  g_set_application_name(std::string(kProductName).c_str());
  if (Result<Success, DisplayUnavailable> opened = OpenDisplay(argc, argv); !opened) {
    const std::string& name = opened.error().name;
    return Error{"cannot open display" + (name.empty() ? "" : ": " + name)};
  }

  StartupTraceMark("gtk-ready");
  KeepOutOfRecentFiles();

  std::unique_ptr<App> app(new App(std::move(config)));
  // Before any window exists: set later, on a window whose page is already loading, the list left
  // that window unpainted when its web view drew without compositing.
  if (!app->config_.icons.empty()) SetDefaultIcon(app->config_.icons);
  StartupTraceMark("icons-ready");

  // Ephemeral: the page keeps nothing between runs, and a stored context would still write its
  // caches, salts and HSTS database under the user's home on every start.
  app->context_.reset(webkit_web_context_new_ephemeral());
  for (auto& extension : app->config_.extensions)
    extension->ConfigureContext(*app, app->context_.get());
  return app;
}

int App::Run() {
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        static_cast<App*>(self)->OnReady();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  // Not gtk_main: on its way out it would write the shared recently-used list (see
  // KeepOutOfRecentFiles). What else it does there is keeping the clipboard's text for after
  // the app has ended, done below.
  loop_ = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop_);
  g_clear_pointer(&loop_, g_main_loop_unref);
  // A vault copied last stays on the clipboard when a clipboard manager can take it over.
  gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  // Nothing runs queued tasks any more; drop them now so no thread keeps waiting on one.
  CloseDispatch();
  return 0;
}

void App::OnReady() {
  for (const WindowSettings& settings : config_.windows) {
    Result<Window*> window = CreateWindow(settings);
    if (!window) {
      std::fprintf(stderr, "Failed to setup app: %s\n", window.error().message.c_str());
      std::abort();
    }
  }
  if (StartupTraceEnabled()) {
    for (auto& window : windows_) TraceWindowStartup(*window);
  }
  if (config_.setup) config_.setup(*this);
}

Result<Window*> App::CreateWindow(const WindowSettings& settings) {
  if (FindWindow(settings.label) != nullptr) {
    return Error{"a window labelled `" + settings.label + "` already exists"};
  }
  Result<std::unique_ptr<Window>> window = Window::Create(*this, settings);
  if (!window) return window.error();
  windows_.push_back(std::move(window.value()));
  return windows_.back().get();
}

Window* App::FindWindow(std::string_view label) {
  for (auto& window : windows_) {
    if (window->Label() == label) return window.get();
  }
  return nullptr;
}

void App::OnWindowDestroyed(Window* window) {
  if (quitting_) return;
  std::erase_if(windows_, [&](const auto& w) { return w.get() == window; });
  if (windows_.empty()) Quit();
}

void App::Quit() {
  if (loop_ != nullptr) g_main_loop_quit(loop_);
}

void App::RequestQuit(Window& from) {
  if (MayEnd(from)) Quit();
}

bool App::MayEnd(Window& window) {
  if (!config_.may_end) return true;
  // A second close while the question is open (the menu's shortcut, the window manager) is the
  // same request: the open question answers it.
  if (asking_to_end_) return false;
  asking_to_end_ = true;
  const bool may = config_.may_end(window);
  asking_to_end_ = false;
  return may;
}

struct App::Task {
  App* app;
  std::uint64_t number;
  std::function<void()> run;
};

gboolean App::RunTask(gpointer data) {
  auto* task = static_cast<Task*>(data);
  {
    std::lock_guard lock(task->app->tasks_mu_);
    task->app->queued_.erase(task->number);
  }
  task->run();
  return G_SOURCE_REMOVE;
}

void App::DestroyTask(gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)).reset(); }

void App::Dispatch(std::function<void()> task) {
  std::unique_lock lock(tasks_mu_);
  if (dispatch_closed_) {
    lock.unlock();
    task = nullptr;  // destroyed outside the lock: its captures may dispatch again
    return;
  }
  // An idle source of the default main context runs on the thread running the main loop. It is
  // attached under the lock, so the task cannot run (and unlist itself) before it is listed.
  auto owned = std::make_unique<Task>(Task{this, next_task_++, std::move(task)});
  const std::uint64_t number = owned->number;
  const guint id =
      g_idle_add_full(G_PRIORITY_DEFAULT, &App::RunTask, owned.release(), &App::DestroyTask);
  queued_.emplace(number, id);
}

void App::CloseDispatch() {
  std::map<std::uint64_t, guint> dropped;
  {
    std::lock_guard lock(tasks_mu_);
    dispatch_closed_ = true;
    dropped.swap(queued_);
  }
  // Removing a source destroys its task, which may dispatch again; that is now refused at once.
  for (const auto& [number, id] : dropped) g_source_remove(id);
}

}  // namespace dovro::gtk
