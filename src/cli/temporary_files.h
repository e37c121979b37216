#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

// Files the tool makes on its way to an output file. First choice is an unnamed file (O_TMPFILE)
// that gets a name only once it is complete, so no ending of the tool, not even SIGKILL, leaves
// a decrypted message behind. Where the file system has no unnamed files, a hidden named
// temporary file, and on file systems without hard links an empty claim on the final name.
// While an instance lives, every signal that would end the tool and can be caught removes the
// named files still registered and then ends the tool as the signal would have.
namespace dovro::cli {

class TemporaryFiles {
 public:
  TemporaryFiles();
  // Removes what is still registered (nothing was moved into place) and restores the handlers.
  ~TemporaryFiles();
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  // An unnamed file in `folder` for writing, with `mode` (less the umask). -1 with errno set,
  // for instance when the file system has none.
  static int CreateUnnamed(const std::string& folder, mode_t mode);

  // Gives the unnamed file `fd` the name `path`, which must not exist yet. False with errno set
  // (EEXIST when the name is taken).
  static bool LinkUnnamed(int fd, const std::string& path);

  // Gives the complete unnamed file `fd` a hidden name from `pattern` (its XXXXXX filled in),
  // registered before any signal can slip in between, ready for MoveIntoPlace. False with errno.
  bool NameUnnamed(int fd, std::string& pattern);

  // mkstemp on `pattern` (which it completes), registered before any signal can slip in between.
  // The descriptor, or -1 with errno set.
  int Create(std::string& pattern);

  // Creates `path` empty and exclusively, registered like the temporary file. -1 with errno set.
  int Claim(const std::string& path);

  // Renames the temporary file to `path`; once it is there nothing is registered any more.
  // False with errno set, leaving every file registered.
  bool MoveIntoPlace(const std::string& path);

  // Removes every registered file now.
  void RemoveAll();

  // The signals whose default action ends the process and that a handler can catch.
  static const std::vector<int>& EndingSignals();

 private:
  std::vector<int> handled_;
  std::vector<struct sigaction> saved_;
};

}  // namespace dovro::cli
