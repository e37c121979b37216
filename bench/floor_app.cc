// The floor of this stack's start-up: the least a GTK 3 + WebKitGTK 4.1 program does to show one
// page from a custom scheme in a 1100x820 window. The benchmark starts it beside the app and
// watches the screen for the page's colour, so both are timed the same way.
//   dovro_bench_floor [--hardware-acceleration]
// Without the option the web view composites never, as the app does by default.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

// A full-window block of one colour the watcher looks for, and a line of text, so that the first
// paint has a little layout and font work as any real page has.
constexpr char kPage[] =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>floor</title>"
    "<style>html,body{margin:0;height:100%;background:#1f8a5b;color:#fff;font:16px sans-serif}"
    "p{padding:24px}</style></head><body><p>Start-up floor of this stack</p></body></html>";

constexpr gssize kPageBytes = sizeof kPage - 1;  // without the terminating NUL

void ServePage(WebKitURISchemeRequest* request, gpointer) {
  g_autoptr(GInputStream) body = g_memory_input_stream_new_from_data(kPage, kPageBytes, nullptr);
  webkit_uri_scheme_request_finish(request, body, kPageBytes, "text/html");
}

}  // namespace

int main(int argc, char** argv) {
  const bool accelerate = argc > 1 && std::strcmp(argv[1], "--hardware-acceleration") == 0;
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", ServePage, nullptr, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 820);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  if (!accelerate) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://page/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
