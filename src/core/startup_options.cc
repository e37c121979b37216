/*
 * Fills the startup switches through the caller's lookup, so tests need not touch the real
 * environment.
 */
#include "core/startup_options.h"

namespace dovro {

StartupOptions ReadStartupOptions(const GetEnv& env) {
  const auto on = [&](const char* name) { return env(name) == std::optional<std::string>("1"); };
  return {.hardware_acceleration = on(kHardwareAccelerationVariable),
          .startup_trace = on(kStartupTraceVariable)};
}

}  // namespace dovro
