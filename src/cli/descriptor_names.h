#pragma once

#include <optional>
#include <string_view>

// The names under which a process reaches its own open descriptors: /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N (also /proc/thread-self/fd/N and /proc/PID/fd/N
// with this process's id). They are links the system owns; an output file named so means the
// descriptor itself, never a file to put in the link's place.
namespace dovro::cli {

// The descriptor `path` names, read from the text alone (repeated slashes and "." components
// do not hide a name); nothing when it names no descriptor. `own_pid` is this process's id.
std::optional<int> DescriptorNamed(std::string_view path, long own_pid);

}  // namespace dovro::cli
