#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace dovro::cli {

// Far beyond any vault (1 MiB of ciphertext is under 3 MiB as a sheet) or message, and small
// enough to hold in memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{16} * 1024 * 1024;

// The whole of a file, or of standard input when `path` is absent or "-".
Result<std::string> ReadInput(const std::optional<std::string>& path, std::string_view what);

// Fails when `path` exists and may not be replaced: checked before any costly work, and again
// when writing.
Status CheckCanWrite(const std::string& path, bool force);

// Writes all of `bytes` to a new file beside `path` and moves it into place only when complete,
// so a failure never leaves a partial file. Without `force` an existing file is never replaced.
// `private_file`: readable by the owner only (a decrypted message).
Status WriteOutputFile(const std::string& path, std::string_view bytes, bool force,
                       bool private_file);

// All of `bytes` to standard output.
Status WriteStandardOutput(std::string_view bytes);

// All of `bytes` to descriptor `fd` (standard output, or one an -o name such as /dev/fd/3 stands
// for).
Status WriteDescriptor(int fd, std::string_view bytes);

}  // namespace dovro::cli
