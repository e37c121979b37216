/*
 * Prints start-up milestones from both the native side and the page. TraceWindowStartup connects
 * the signals, OnLoadChanged starts the page script once the load has finished, and OnPageMarks
 * prints what the script returns. EnableStartupTrace has to run before TraceWindowStartup, which
 * otherwise connects nothing. The page's milestones are printed only after its script ends, so the
 * lines are not in time order; sort them by their timestamps.
 */
#include "gtk/startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Runs in the page once it has loaded and answers when the page has marked "ready" (or after a
// minute): one "phase<TAB>epoch ms" line per milestone. Observers read the buffered entries, so
// nothing polls while the page starts. The page's time origin is when its web process began the
// navigation.
constexpr char kCollectPageMarks[] = R"js(
const at = (t) => (performance.timeOrigin + t).toFixed(1);
const lines = [`web-process-ready\t${at(0)}`];
const nav = performance.getEntriesByType('navigation')[0];
if (nav) {
  lines.push(`document-received\t${at(nav.responseEnd)}`);
  lines.push(`dom-content-loaded\t${at(nav.domContentLoadedEventStart)}`);
}
const seen = (type, name) => new Promise((resolve) => {
  const found = () => performance.getEntriesByType(type).find((e) => e.name === name);
  if (found()) return resolve(found());
  const observer = new PerformanceObserver(() => {
    if (found()) { observer.disconnect(); resolve(found()); }
  });
  observer.observe({ type, buffered: true });
  setTimeout(() => { observer.disconnect(); resolve(found()); }, 60000);
});
const paintTypes = PerformanceObserver.supportedEntryTypes ?? [];
const paint = paintTypes.includes('paint')
  ? await seen('paint', 'first-contentful-paint') : undefined;
if (paint) lines.push(`first-paint\t${at(paint.startTime)}`);
await seen('mark', 'ready');
for (const mark of performance.getEntriesByType('mark')) lines.push(`${mark.name}\t${at(mark.startTime)}`);
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
lines.push(`ready-frame\t${(performance.timeOrigin + performance.now()).toFixed(1)}`);
return lines.join('\n');
)js";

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
  // Function and null data must match the g_signal_connect call in TraceWindowStartup. Once
  // disconnected, a reload does not collect the marks again.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnLoadChanged), nullptr);
  webkit_web_view_call_async_javascript_function(view, kCollectPageMarks, -1, nullptr, nullptr,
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
