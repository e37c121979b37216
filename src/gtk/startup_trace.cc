#include "gtk/startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtk/startup_marks_script.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

// Its address also serves as the handler data by which the "map-event" handler is found and
// removed.
bool enabled = false;

// Wall-clock time rather than a steady clock, because the page's performance.timeOrigin counts
// from the epoch too and the two sets of times can then be compared.
double EpochMs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(now).count();
}

// A string_view need not end in a null, so its length goes along as the precision, which printf
// expects as an int. A time of 1234.56 prints as 1234.6.
void PrintMark(std::string_view phase, double ms) {
  std::fprintf(stderr, "dovro-startup\t%.*s\t%.1f\n", static_cast<int>(phase.size()), phase.data(),
               ms);
}


void OnPageMarks(GObject* view, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A failed script gives null. The line printed then keeps the usual three fields, so a reader
  // can parse it like the others.
  if (value == nullptr || !jsc_value_is_string(value)) {
    std::fprintf(stderr, "dovro-startup\tpage-marks-unavailable\t%.1f\n", EpochMs());
    return;
  }
  g_autofree char* text = jsc_value_to_string(value);
  // The views below borrow from `text`, which lives until the function returns.
  std::string_view rest = text;
  while (!rest.empty()) {
    // For "a\t1.0\nb\t2.0" the first newline is at 5, so the line is "a\t1.0" and six characters
    // are dropped. The second search finds none, and substr then takes all that is left.
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::size_t tab = line.find('\t');
    if (tab != std::string_view::npos) {
      // strtod needs a null-terminated string, hence the copy.
      PrintMark(line.substr(0, tab),
                std::strtod(std::string(line.substr(tab + 1)).c_str(), nullptr));
    }
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) StartupTraceMark("load-committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  StartupTraceMark("load-finished");
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnLoadChanged), nullptr);
  webkit_web_view_call_async_javascript_function(view, kCollectPageMarksCall, -1, nullptr, nullptr,
                                                 nullptr, nullptr, OnPageMarks, nullptr);
}

}  // namespace

void EnableStartupTrace() { enabled = true; }

bool StartupTraceEnabled() { return enabled; }

void StartupTraceMark(std::string_view phase) {
  if (enabled) PrintMark(phase, EpochMs());
}

void TraceWindowStartup(Window& window) {
  if (!enabled) return;
  g_signal_connect(window.Toplevel(), "map-event",
                   G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                     StartupTraceMark("window-shown");
                     // The lambda cannot name itself, so it is disconnected by its data pointer; a
                     // window mapped again later prints no second mark.
                     g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0,
                                                          nullptr, nullptr,
                                                          reinterpret_cast<gpointer>(&enabled));
                     // FALSE lets the event go on to its other handlers.
                     return FALSE;
                   }),
                   &enabled);
  g_signal_connect(window.WebView(), "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}

}  // namespace dovro::gtk
