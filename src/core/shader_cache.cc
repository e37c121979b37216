#include "core/shader_cache.h"

#include <cstdlib>

namespace dovro {

std::optional<EnvSetting> ShaderCacheSetting(const GetEnv& env) {
  if (env("MESA_SHADER_CACHE_DISABLE") || env("MESA_SHADER_CACHE_DIR")) return std::nullopt;
  return EnvSetting{.name = "MESA_SHADER_CACHE_DISABLE", .value = "true"};
}

void KeepShaderCacheOutOfHome() {
  if (const std::optional<EnvSetting> setting = ShaderCacheSetting(ProcessEnv())) {
    // Only one thread exists yet (see the header).
    ::setenv(setting->name.c_str(), setting->value.c_str(), 0);  // NOLINT(concurrency-mt-unsafe)
  }
}

}  // namespace dovro
