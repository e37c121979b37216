#include "cli/descriptor_names.h"

#include <charconv>
#include <climits>
#include <string>
#include <vector>

namespace dovro::cli {
namespace {

// An absolute path's components without empty and "." ones; nothing for a relative path.
std::optional<std::vector<std::string_view>> Components(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Digits only, as the system writes descriptor numbers (no sign, no spaces).
std::optional<long> Number(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-' ||
      text.front() == '+') {
    return std::nullopt;
  }
  return value;
}

std::optional<int> Descriptor(std::string_view text) {
  const auto n = Number(text);
  if (!n || *n > INT_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace

std::optional<int> DescriptorNamed(std::string_view path, long own_pid) {
  const auto parts = Components(path);
  if (!parts) return std::nullopt;
  const std::vector<std::string_view>& p = *parts;
  if (p.size() == 2 && p[0] == "dev") {
    if (p[1] == "stdin") return 0;
    if (p[1] == "stdout") return 1;
    if (p[1] == "stderr") return 2;
  }
  if (p.size() == 3 && p[0] == "dev" && p[1] == "fd") return Descriptor(p[2]);
  if (p.size() == 4 && p[0] == "proc" && p[2] == "fd") {
    const bool own = p[1] == "self" || p[1] == "thread-self" || Number(p[1]) == own_pid;
    if (own) return Descriptor(p[3]);
  }
  return std::nullopt;
}

}  // namespace dovro::cli
