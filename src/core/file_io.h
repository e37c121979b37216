#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace dovro {

// System error descriptions on failure. Both retry calls that a signal interrupted.
// The write creates or truncates the file and reports a failed close, since that can be the
// first sign that the data never reached the disk.
Status write_whole_file(const std::string& path, std::string_view bytes);

Result<std::string> read_whole_file(const std::string& path);

}  // namespace dovro
