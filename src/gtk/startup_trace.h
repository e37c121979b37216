#pragma once

#include <string_view>

namespace dovro::gtk {

class Window;

// Start-up timestamps for the benchmark, one line each on stderr:
//   dovro-startup<TAB>PHASE<TAB>MS_SINCE_THE_EPOCH
// Silent until enabled; only phase names and times are ever printed.
void EnableStartupTrace();
bool StartupTraceEnabled();
void StartupTraceMark(std::string_view phase);

// Marks when the window is mapped, then, once its page has loaded, the page's own milestones: when
// its web process began the navigation, its first paint and the marks the page sets up to Ready.
void TraceWindowStartup(Window& window);

}  // namespace dovro::gtk
