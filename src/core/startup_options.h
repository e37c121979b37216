#pragma once

#include "core/paths.h"

namespace dovro {

// The app has no settings file; these two switches are the only outside configuration it reads.
inline constexpr char kHardwareAccelerationVariable[] = "DOVRO_HARDWARE_ACCELERATION";
inline constexpr char kStartupTraceVariable[] = "DOVRO_STARTUP_TRACE";

struct StartupOptions {
  // WebKit's own compositing policy instead of "never". Off by default: on machines without a GPU
  // the web view then composites through software GL, which made start-up slower and cost memory.
  bool hardware_acceleration = false;
  // Prints when each start-up phase was reached (ms since the epoch) on stderr, for the benchmark.
  bool startup_trace = false;
};

// Each switch is on only when its variable is exactly "1".
StartupOptions ReadStartupOptions(const GetEnv& env);

}  // namespace dovro
