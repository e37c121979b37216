#include "core/startup_options.h"

#include <gtest/gtest.h>

#include <map>

#include "core/env_fake.h"

namespace dovro {
namespace {

TEST(StartupOptionsTest, SwitchesAreOnOnlyForExactlyOne) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{"1", true}, Case{"0", false},
                        Case{"", false}, Case{"true", false}, Case{" 1", false}}) {
    std::map<std::string, std::string> vars;
    // No value leaves both names out of the map, which is a different case from a variable set to
    // "".
    if (c.value) {
      vars[kHardwareAccelerationVariable] = *c.value;
      vars[kStartupTraceVariable] = *c.value;
    }
    const StartupOptions options = ReadStartupOptions(FakeEnv(vars));
    EXPECT_EQ(options.hardware_acceleration, c.on) << c.value.value_or("(unset)");
    EXPECT_EQ(options.startup_trace, c.on) << c.value.value_or("(unset)");
  }
  // With only one variable set, reading the wrong name for either switch would show.
  const StartupOptions one = ReadStartupOptions(FakeEnv({{kStartupTraceVariable, "1"}}));
  EXPECT_FALSE(one.hardware_acceleration);
  EXPECT_TRUE(one.startup_trace);
}

}  // namespace
}  // namespace dovro
