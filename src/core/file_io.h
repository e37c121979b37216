#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace dovro {

// System error descriptions on failure. Both retry calls that a signal interrupted.
// The write creates or truncates the file and reports a failed close, since that can be the
// first sign that the data never reached the disk.
std::variant<std::monostate, std::string> write_whole_file(const std::string& path,
                                                           std::string_view bytes);

struct ReadFailure {
  std::string description;
};
std::variant<std::string, ReadFailure> read_whole_file(const std::string& path);

}  // namespace dovro
