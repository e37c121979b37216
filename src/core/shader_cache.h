#pragma once

#include <optional>
#include <string>

#include "core/paths.h"

namespace dovro {

// Mesa keeps compiled shaders in the user's cache folder (Mesa 25, Debian 13's, does so even for
// software rendering), which would leave files under the home folder that the user never saved.
// The web view's few shaders compile quickly, so the app turns that cache off, unless the user
// has chosen for Mesa's cache themselves.
struct EnvSetting {
  std::string name;
  std::string value;
};

// The variable to set before any library reads it, or nothing when the environment already
// says what Mesa is to do with its cache.
std::optional<EnvSetting> ShaderCacheSetting(const GetEnv& env);

// Applies that setting to this process, and so to the web view's processes, which inherit it.
// Call first thing in main: setenv must not race a thread reading the environment.
void KeepShaderCacheOutOfHome();

}  // namespace dovro
