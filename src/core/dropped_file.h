#pragma once

#include <cstddef>
#include <string>

#include "core/file_io.h"
#include "core/result.h"

namespace dovro {

// A file dropped on the window from another program. The shell only carries its bytes to the
// page, which decides (size, encoding) exactly as for a file dropped from inside a browser.
struct DroppedFile {
  std::string name;   // the base name, as the page shows it
  std::string bytes;  // at most `limit` + 1 bytes: enough for the page to see it is too large
};

// The most of a dropped file the shell reads: the largest file the Open panel takes, as for a
// pick. One byte more reaches the page, so that it refuses the file as too large.
inline constexpr std::size_t kDroppedFileReadLimit = kMaxVaultFileBytes;

// Reads a regular file (following symbolic links) without blocking on special files: a folder,
// a pipe or a device fails. Stops after `limit` + 1 bytes.
Result<DroppedFile> ReadDroppedFile(const std::string& path,
                                    std::size_t limit = kDroppedFileReadLimit);

}  // namespace dovro
