#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/temporary_files.h"

namespace dovro::cli {
namespace {

std::string Describe(int error) { return std::strerror(error); }

Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{Describe(errno)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Ok();
}

Result<std::string> ReadAll(int fd, std::string_view what) {
  std::string data;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{"could not read " + std::string(what) + ": " + Describe(errno)};
    }
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > kMaxInputBytes) {
      return Error{std::string(what) + " is larger than 16 MiB"};
    }
  }
}

std::string Directory(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<std::string> ReadInput(const std::optional<std::string>& path, std::string_view what) {
  if (!path || *path == "-") return ReadAll(STDIN_FILENO, what);
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{"could not open " + *path + ": " + Describe(errno)};
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Error{"could not read " + *path + ": it is a folder"};
  }
  auto data = ReadAll(fd, *path);
  ::close(fd);
  return data;
}

Status CheckCanWrite(const std::string& path, bool force) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Ok();
  if (S_ISDIR(info.st_mode)) return Error{path + " is a folder"};
  // Replacing a named pipe or a device with a file would hand the plaintext to nobody who asked
  // for it (and, as root, break the system's own devices): only regular files are replaced.
  if (!S_ISREG(info.st_mode)) {
    return Error{path + " is not a regular file (a pipe, a device or a socket): dovro-cli " +
                 "writes only regular files; use '-o -' or no -o for standard output"};
  }
  if (!force) return Error{path + " already exists (add --force to replace it)"};
  return Ok();
}

Status WriteOutputFile(const std::string& path, std::string_view bytes, bool force,
                       bool private_file) {
  if (Status can = CheckCanWrite(path, force); !can) return can;
  std::string temp = Directory(path) + "/.dovro-cli-XXXXXX";
  // From its creation until it is in place, an ending signal removes the temporary file (which
  // may hold a decrypted message) before the tool ends.
  TemporaryFiles guard;
  const int fd = guard.Create(temp);
  if (fd < 0) return Error{"could not write " + path + ": " + Describe(errno)};
  const auto fail = [&](const std::string& why) -> Status {
    guard.RemoveAll();
    return Error{"could not write " + path + ": " + why};
  };
  if (!private_file) {
    // mkstemp makes owner-only files; a vault file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  Status written = WriteAll(fd, bytes);
  if (written && ::fsync(fd) != 0) written = Error{Describe(errno)};
  if (::close(fd) != 0 && written) written = Error{Describe(errno)};
  if (!written) return fail(written.error().message);
  if (force) {
    // Checked again just before the move: the target may have changed kind since the first look.
    if (Status can = CheckCanWrite(path, force); !can) {
      guard.RemoveAll();
      return can;
    }
    if (!guard.MoveIntoPlace(path)) return fail(Describe(errno));
    return Ok();
  }
  // A hard link fails if the name was taken meanwhile: an existing file is never replaced.
  if (::link(temp.c_str(), path.c_str()) == 0) {
    guard.RemoveAll();
    return Ok();
  }
  if (errno == EEXIST) return fail("it already exists (add --force to replace it)");
  // Filesystems without hard links (a FAT USB drive): claim the name with an empty file that
  // only this call can have made, then move the complete file over the claim.
  const int claim = guard.Claim(path);
  if (claim < 0) {
    if (errno == EEXIST) return fail("it already exists (add --force to replace it)");
    return fail(Describe(errno));
  }
  ::close(claim);
  if (!guard.MoveIntoPlace(path)) return fail(Describe(errno));
  return Ok();
}

Status WriteStandardOutput(std::string_view bytes) {
  if (Status written = WriteAll(STDOUT_FILENO, bytes); !written) {
    return Error{"could not write to standard output: " + written.error().message};
  }
  return Ok();
}

}  // namespace dovro::cli
