#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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

namespace {

std::string NotRegular(const std::string& path) {
  return path + " is not a regular file (a pipe, a device or a socket): dovro-cli writes only " +
         "regular files; use '-o -' or no -o for standard output";
}

// What stands at `path` now, told apart the way a replacement needs: the file the write puts in
// place, which for a symbolic link is the regular file it leads to (in that file's own folder;
// the link stays), or a refusal. A link leading anywhere else (/dev/stdout's kind, a pipe, a
// device, a name that does not exist) is never replaced: renaming over it would break the link
// for everyone who relies on it.
Result<std::string> ResolveTarget(const std::string& path, bool force) {
  struct stat own {};
  // Nothing there, or a folder that cannot be looked into: the write itself says why it fails.
  if (::lstat(path.c_str(), &own) != 0) return path;
  std::string target = path;
  struct stat info = own;
  if (S_ISLNK(own.st_mode)) {
    if (::stat(path.c_str(), &info) != 0) {
      return Error{path + " is a symbolic link to nothing that exists: dovro-cli replaces only " +
                   "regular files"};
    }
    if (S_ISREG(info.st_mode)) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (resolved == nullptr) return Error{"could not write " + path + ": " + Describe(errno)};
      target = resolved;
      std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
    }
  }
  if (S_ISDIR(info.st_mode)) return Error{path + " is a folder"};
  // Replacing a named pipe or a device with a file would hand the plaintext to nobody who asked
  // for it (and, as root, break the system's own devices): only regular files are replaced.
  if (!S_ISREG(info.st_mode)) return Error{NotRegular(path)};
  if (!force) return Error{path + " already exists (add --force to replace it)"};
  return target;
}

// Just before the move: the file to replace must still be a regular file (or absent), not a
// link or another kind that took its place meanwhile.
Status StillReplaceable(const std::string& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return Ok();
  if (S_ISDIR(info.st_mode)) return Error{target + " is a folder"};
  if (S_ISLNK(info.st_mode)) return Error{target + " became a symbolic link while it was written"};
  return Error{NotRegular(target)};
}

struct Place {
  const std::string& shown;   // the path as the user gave it, for messages
  const std::string& target;  // where the file goes
  bool force;
};

Status CannotWrite(const Place& place, const std::string& why) {
  return Error{"could not write " + place.shown + ": " + why};
}

// The unnamed way: the file has no name at all until it is complete and flushed. Nothing when
// this file system cannot name an unnamed file, so that the caller writes a named one instead.
std::optional<Status> WriteUnnamed(const Place& place, int fd, std::string_view bytes,
                                   TemporaryFiles& guard) {
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Status written = WriteAll(fd, bytes);
  if (written && ::fsync(fd) != 0) written = Error{Describe(errno)};
  if (!written) return CannotWrite(place, written.error().message);
  if (!place.force) {
    // A link fails if the name was taken meanwhile: an existing file is never replaced.
    if (TemporaryFiles::LinkUnnamed(fd, place.target)) return Ok();
    if (errno == EEXIST) return CannotWrite(place, "it already exists (add --force to replace it)");
    return std::nullopt;
  }
  if (Status can = StillReplaceable(place.target); !can) return can;
  std::string temp = Directory(place.target) + "/.dovro-cli-XXXXXX";
  if (!guard.NameUnnamed(fd, temp)) return std::nullopt;
  if (!guard.MoveIntoPlace(place.target)) return CannotWrite(place, Describe(errno));
  return Ok();
}

// The named way, for file systems without unnamed files: a hidden temporary file beside the
// target, removed by the guard on every ending the tool can see.
Status WriteNamed(const Place& place, std::string_view bytes, bool private_file,
                  TemporaryFiles& guard) {
  std::string temp = Directory(place.target) + "/.dovro-cli-XXXXXX";
  const int fd = guard.Create(temp);
  if (fd < 0) return CannotWrite(place, Describe(errno));
  const auto fail = [&](const std::string& why) -> Status {
    guard.RemoveAll();
    return CannotWrite(place, why);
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
  if (place.force) {
    if (Status can = StillReplaceable(place.target); !can) {
      guard.RemoveAll();
      return can;
    }
    if (!guard.MoveIntoPlace(place.target)) return fail(Describe(errno));
    return Ok();
  }
  if (::link(temp.c_str(), place.target.c_str()) == 0) {
    guard.RemoveAll();
    return Ok();
  }
  if (errno == EEXIST) return fail("it already exists (add --force to replace it)");
  // Filesystems without hard links (a FAT USB drive): claim the name with an empty file that
  // only this call can have made, then move the complete file over the claim.
  const int claim = guard.Claim(place.target);
  if (claim < 0) {
    if (errno == EEXIST) return fail("it already exists (add --force to replace it)");
    return fail(Describe(errno));
  }
  ::close(claim);
  if (!guard.MoveIntoPlace(place.target)) return fail(Describe(errno));
  return Ok();
}

}  // namespace

Status CheckCanWrite(const std::string& path, bool force) {
  if (auto target = ResolveTarget(path, force); !target) return target.error();
  return Ok();
}

Status WriteOutputFile(const std::string& path, std::string_view bytes, bool force,
                       bool private_file) {
  auto target = ResolveTarget(path, force);
  if (!target) return target.error();
  const Place place{path, target.value(), force};
  // From its creation until it is in place, an ending signal removes a named temporary file
  // (which may hold a decrypted message) before the tool ends.
  TemporaryFiles guard;
  const int unnamed =
      TemporaryFiles::CreateUnnamed(Directory(place.target), private_file ? 0600 : 0666);
  if (unnamed >= 0) {
    if (std::optional<Status> done = WriteUnnamed(place, unnamed, bytes, guard)) return *done;
  }
  return WriteNamed(place, bytes, private_file, guard);
}

Status WriteStandardOutput(std::string_view bytes) { return WriteDescriptor(STDOUT_FILENO, bytes); }

Status WriteDescriptor(int fd, std::string_view bytes) {
  if (Status written = WriteAll(fd, bytes); !written) {
    const std::string where = fd == STDOUT_FILENO   ? "standard output"
                              : fd == STDERR_FILENO ? "standard error"
                                                    : "descriptor " + std::to_string(fd);
    return Error{"could not write to " + where + ": " + written.error().message};
  }
  return Ok();
}

}  // namespace dovro::cli
