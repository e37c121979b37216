#include "gtk/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/app_identity.h"
#include "gtk/startup_trace.h"
#include "gtk/window.h"
#include "gtk/window_icons.h"

namespace dovro::gtk {

namespace {

void SetDefaultIcon(const IconImage& icon) {
  GList* list = WindowIconList(icon);
  gtk_window_set_default_icon_list(list);
  g_list_free_full(list, g_object_unref);
}

}  // namespace

App::App(AppConfig config) : config_(std::move(config)) {}

App::~App() {
  quitting_ = true;
  for (auto& window : windows_) window->Destroy();
  windows_.clear();
}

Result<std::unique_ptr<App>> App::Build(AppConfig config, int* argc, char*** argv) {
  g_set_prgname(std::string(kPackageName).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  if (!gtk_init_check(argc, argv)) {
    const char* name = gdk_get_display_arg_name();
    return Error{std::string("cannot open display") + (name ? std::string(": ") + name : "")};
  }

  std::unique_ptr<App> app(new App(std::move(config)));
  // Before any window exists: set later, on a window whose page is already loading, the list left
  // that window unpainted when its web view drew without compositing.
  if (const IconImage* icon = app->config_.icon) SetDefaultIcon(*icon);
  StartupTraceMark("icons-ready");

  app->context_ = webkit_web_context_get_default();
  for (auto& extension : app->config_.extensions) extension->ConfigureContext(*app, app->context_);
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
  gtk_main();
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
    StartupTraceMark("load-requested");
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
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

void App::OnWindowDestroyed(Window* window) {
  if (quitting_) return;
  std::erase_if(windows_, [&](const auto& w) { return w.get() == window; });
  if (windows_.empty()) Quit();
}

void App::Quit() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

void App::Dispatch(std::function<void()> task) {
  // g_idle_add is safe from any thread and runs the task on the thread of the default main
  // context, which is the one running gtk_main.
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace dovro::gtk
