#include "core/paths.h"

#include <sys/stat.h>

#include <cstdlib>

#include "core/utf8.h"

namespace dovro {

GetEnv ProcessEnv() {
  return [](const char* name) -> std::optional<std::string> {
    // getenv is only racy against setenv, which the app calls once, before any other thread exists.
    const char* v = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

std::optional<std::string> SaveStartDir(const GetEnv& env) {
  std::optional<std::string> home = env("HOME");
  if (!home) home = env("USERPROFILE");
  if (!home) return std::nullopt;
  std::string downloads = *home;
  if (downloads.empty() || downloads.back() != '/') downloads += '/';
  downloads += "Downloads";
  struct stat st {};
  if (::stat(downloads.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return downloads;
  return home;
}

std::optional<std::string> BaseName(std::string_view path) {
  // Trailing separators and "." components name the same directory entry as what precedes them.
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.ends_with("/.")) {
      path.remove_suffix(2);
      continue;
    }
    break;
  }
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  if (!CheckUtf8(name).ok()) return std::nullopt;
  return std::string(name);
}

}  // namespace dovro
