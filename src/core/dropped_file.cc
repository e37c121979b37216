/*
 * Reads one file from disk into memory, giving its base name and at most limit + 1 bytes. The file
 * is opened first and then checked through its descriptor, so type and size describe the very file
 * that is read. The size only sets the first buffer; the read loop finds where the data ends.
 */
#include "core/dropped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dovro {
namespace {

Error SystemError(int code) { return Error{std::strerror(code)}; }

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Result<DroppedFile> ReadDroppedFile(const std::string& path, std::size_t limit) {
  // Non-blocking open: a FIFO dropped by mistake must not freeze the window.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return SystemError(errno);
  // Closes the descriptor on every return below, after the returned error has already taken errno.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return SystemError(errno);
  if (!S_ISREG(info.st_mode)) return Error{kNotARegularFile};

  DroppedFile file{BaseName(path), {}};
  const std::size_t wanted = limit + 1;
  // The spare byte lets an unchanged file reach its end without growing the buffer: 100 bytes
  // under a limit of 200 get room for 101, and a last read returns 0.
  file.bytes.resize(std::min<std::size_t>(wanted, static_cast<std::size_t>(info.st_size) + 1));
  std::size_t filled = 0;
  for (;;) {
    if (filled == file.bytes.size()) {
      if (filled >= wanted) break;  // a file that grew while read: enough to refuse it
      file.bytes.resize(std::min(wanted, filled * 2 + 4096));
    }
    const ssize_t got = ::read(fd, file.bytes.data() + filled, file.bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemError(errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  file.bytes.resize(filled);
  return file;
}

}  // namespace dovro
