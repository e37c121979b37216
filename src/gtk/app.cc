#include "gtk/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/app_identity.h"
#include "gtk/lent_data.h"
#include "gtk/window.h"

namespace dovro::gtk {

namespace {

// The icon the executable carries, after smaller copies of it. GDK writes the list into one X11
// window property, smallest first, and stops at the first image that no longer fits in a request
// (a 256 pixel image already does not): the full size alone would leave every window without an
// icon. Other consumers (the About panel) take the last, full-size image.
void SetDefaultIcon(const IconImage& icon) {
  // The pixels are a constant of the executable: the pixbuf borrows them.
  GdkPixbuf* full = gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(icon.rgba.data()),
                                             GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                             icon.width * 4, nullptr, nullptr);
  g_autolist(GdkPixbuf) list = nullptr;  // the list holds a reference to each image
  for (int size : {16, 24, 32, 48, 64, 128}) {
    list = g_list_append(list, gdk_pixbuf_scale_simple(full, size, size, GDK_INTERP_HYPER));
  }
  list = g_list_append(list, full);
  gtk_window_set_default_icon_list(list);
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
  if (const IconImage* icon = app->config_.icon) SetDefaultIcon(*icon);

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
  using Task = std::function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      Lend(std::make_unique<Task>(std::move(task))), &DestroyLent<Task>);
}

}  // namespace dovro::gtk
