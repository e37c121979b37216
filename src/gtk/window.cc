#include "gtk/window.h"

#include "gtk/app.h"
#include "gtk/lent_data.h"
#include "gtk/menu_bar.h"
#include "gtk/screen_fit.h"
#include "gtk/startup_trace.h"

namespace dovro::gtk {
namespace {

Status Validate(const WindowSettings& s) {
  if (s.label.empty()) return Error{"a window needs a label"};
  if (s.width <= 0 || s.height <= 0) return Error{"window `" + s.label + "` has no size"};
  if (s.min_width > s.width || s.min_height > s.height) {
    return Error{"window `" + s.label + "` is smaller than its minimum size"};
  }
  if (s.url.empty()) return Error{"window `" + s.label + "` has no page to show"};
  return Ok();
}

// The page comes from the executable and nothing else may replace it: a navigation elsewhere
// (a file dropped outside the page's drop zone, a link, a script) would leave the vault page and
// could reach the network.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(
      webkit_navigation_policy_decision_get_navigation_action(navigation));
  const std::string& origin = *static_cast<const std::string*>(data);
  const char* uri = webkit_uri_request_get_uri(request);
  const std::string_view target = uri ? uri : "";
  if (target.starts_with(origin) && target.size() > origin.size() && target[origin.size()] == '/') {
    return FALSE;  // the default: use it
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

std::string OriginOf(const std::string& url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  return url.substr(0, url.find('/', scheme_end + 3));
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Create(App& app, const WindowSettings& settings) {
  if (Status valid = Validate(settings); !valid) return valid.error();
  std::unique_ptr<Window> self(new Window(app, settings));
  const WindowSettings& s = self->settings_;

  self->window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(self->window_, s.title.c_str());
  gtk_window_set_resizable(self->window_, s.resizable);
  if (s.centered) gtk_window_set_position(self->window_, GTK_WIN_POS_CENTER);

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_autoptr(WebKitSettings) web_settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(web_settings, FALSE);
  // Without a GPU, compositing runs on software GL: slower to the first frame and to every later
  // one, and ~100 MiB more resident. Drawing without it is what the page needs.
  if (!app.Config().hardware_acceleration) {
    webkit_settings_set_hardware_acceleration_policy(web_settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  self->web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.Context(),
                                                 "user-content-manager", content, "settings",
                                                 web_settings, "is-controlled-by-automation",
                                                 app.Config().automation ? TRUE : FALSE, nullptr));

  // Freed with the signal handler, when the web view goes.
  g_signal_connect_data(self->web_view_, "decide-policy", G_CALLBACK(OnDecidePolicy),
                        Lend(std::make_unique<std::string>(OriginOf(s.url))),
                        &DestroyLentClosureData<std::string>, GConnectFlags(0));
  self->destroy_handler_ =
      g_signal_connect(self->window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* window = static_cast<Window*>(data);
                         window->window_ = nullptr;
                         window->web_view_ = nullptr;
                         window->app_.OnWindowDestroyed(window);
                       }),
                       self.get());

  // Closing the one window ends the app, so a close (its button, Close Window, the window
  // manager) asks first, as Quit does.
  g_signal_connect(self->window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* window = static_cast<Window*>(data);
                     return window->app_.MayEnd(*window) ? FALSE : TRUE;
                   }),
                   self.get());

  for (auto& extension : app.Config().extensions) {
    extension->ConfigureWebView(app, *self, content);
  }
  // The web process starts with the first load: start it before building the rest of the window,
  // which the web process does not need.
  webkit_web_view_load_uri(self->web_view_, s.url.c_str());
  StartupTraceMark("load-requested");

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (!app.Config().menu.empty()) {
    gtk_box_pack_start(GTK_BOX(box), BuildMenuBar(app, *self, app.Config().menu), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(self->web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(self->window_), box);
  gtk_widget_show_all(box);
  return self;
}

Window::~Window() = default;

void Window::Destroy() {
  if (window_ == nullptr) return;
  g_signal_handler_disconnect(window_, destroy_handler_);
  gtk_widget_destroy(GTK_WIDGET(window_));
  window_ = nullptr;
  web_view_ = nullptr;
}

Status Window::Show() {
  if (window_ == nullptr) return Error{"window `" + Label() + "` is gone"};
  // Sized once it is whole (its title bar too), before it first goes on screen.
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) FitToScreen(window_, settings_);
  gtk_widget_show(GTK_WIDGET(window_));
  return Ok();
}

Status Window::Focus() {
  if (window_ == nullptr) return Error{"window `" + Label() + "` is gone"};
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) {
    return Error{"window `" + Label() + "` is not shown"};
  }
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(web_view_));
  return Ok();
}

void Window::Close() {
  if (window_ != nullptr) gtk_window_close(window_);
}

void Window::Minimize() {
  if (window_ != nullptr) gtk_window_iconify(window_);
}

void Window::ToggleMaximized() {
  if (window_ == nullptr) return;
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

void Window::ToggleFullScreen() {
  if (window_ == nullptr) return;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  const bool full =
      gdk_window != nullptr && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN);
  if (full) {
    gtk_window_unfullscreen(window_);
  } else {
    gtk_window_fullscreen(window_);
  }
}

void Window::ExecuteEditingCommand(const char* command) {
  if (web_view_ != nullptr) webkit_web_view_execute_editing_command(web_view_, command);
}

}  // namespace dovro::gtk
