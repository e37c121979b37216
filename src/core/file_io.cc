#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "core/result.h"
#include "core/vault_text.h"

namespace dovro {
namespace {

constexpr mode_t kNewFileMode = 0600;
// Keeps the temporary name within the file system's name limit whatever the target is called.
constexpr std::size_t kTempNameKeep = 200;

Error ErrnoError(int err) { return Error{std::system_category().message(err)}; }
Error ReadFailure(int err) {
  return Error{std::system_category().message(err), ErrorKind::kUnreadable};
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// On Linux the descriptor is gone even when close reports EINTR, so never close twice.
int CloseOnce(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

std::string ResolveLink(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : path;
}

// Writes, flushes and closes `fd`, which is closed whatever happens.
Status WriteAllAndSync(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return ErrnoError(err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return ErrnoError(err);
  }
  if (const int err = CloseOnce(fd); err != 0) return ErrnoError(err);
  return Ok();
}

}  // namespace

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string target = ResolveLink(path);
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

  mode_t mode = kNewFileMode;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return ErrnoError(EISDIR);
    mode = existing.st_mode & 07777;
  }

  std::string temp = dir + "." + name.substr(0, kTempNameKeep) + ".XXXXXX";
  int fd;
  do {
    fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrnoError(errno);
  if (mode != kNewFileMode && ::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return ErrnoError(err);
  }
  if (Status written = WriteAllAndSync(fd, bytes); !written) {
    ::unlink(temp.c_str());
    return written;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return ErrnoError(err);
  }
  // The rename itself reaches the disk with the folder; a failure here no longer risks the data.
  if (const int dfd = OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return Ok();
}

Result<std::string> ReadWholeFile(const std::string& path, std::size_t max_bytes) {
  // Non-blocking open, and regular files only: a named pipe or a device picked by mistake would
  // otherwise hold the reading thread (and the app's quitting, which waits for it) for good.
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ReadFailure(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return ReadFailure(err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? ReadFailure(EISDIR) : Error{kNotARegularFile, ErrorKind::kUnreadable};
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    ::close(fd);
    return Error{kFileTooLarge, ErrorKind::kTooLarge};
  }
  std::string out;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return ReadFailure(err);
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return Error{kFileTooLarge, ErrorKind::kTooLarge};
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<std::string> ReadVaultFile(const std::string& path) {
  Result<std::string> read = ReadWholeFile(path, kMaxVaultFileBytes);
  if (!read) return Error{"read failed: " + read.error().message, read.error().kind};
  Result<std::string> text = VaultFileText(read.value());
  if (!text) {
    return Error{"file is not valid " + text.error().subject + ": " + text.error().message,
                 ErrorKind::kNotUtf8};
  }
  return text;
}

Result<PageFile> ReadFileForPage(const std::string& path) {
  Result<std::string> read = ReadVaultFile(path);
  // A PDF may be written in plain ASCII: its marker says what it is.
  const bool other = read ? read.value().find('\0') != std::string::npos ||
                                read.value().starts_with("%PDF-")
                          : read.error().kind == ErrorKind::kNotUtf8 ||
                                read.error().kind == ErrorKind::kTooLarge;
  if (other) {
    if (Result<std::string> bytes = ReadWholeFile(path, kMaxOtherFileBytes)) {
      return PageFile{std::move(bytes.value()), true};
    }
  }
  if (!read) return read.error();
  return PageFile{std::move(read.value()), false};
}

}  // namespace dovro
