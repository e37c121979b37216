#include "core/shader_cache.h"

#include <gtest/gtest.h>

#include <map>

#include "core/env_fake.h"

namespace dovro {
namespace {

TEST(ShaderCacheTest, TurnedOffUnlessTheUserChoseForMesasCache) {
  const std::optional<EnvSetting> plain = ShaderCacheSetting(FakeEnv({{"HOME", "/home/a"}}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name, "MESA_SHADER_CACHE_DISABLE");
  EXPECT_EQ(plain->value, "true");
  for (const char* chosen : {"MESA_SHADER_CACHE_DISABLE", "MESA_SHADER_CACHE_DIR"}) {
    EXPECT_FALSE(ShaderCacheSetting(FakeEnv({{chosen, "false"}}))) << chosen;
    EXPECT_FALSE(ShaderCacheSetting(FakeEnv({{chosen, ""}}))) << chosen;
  }
}

}  // namespace
}  // namespace dovro
