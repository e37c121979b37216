#pragma once

#include <csignal>
#include <string>

// Files the tool makes on its way to an output file: a hidden temporary file that may hold a
// decrypted message, and on file systems without hard links an empty claim on the final name.
// While an instance lives, SIGINT, SIGTERM or SIGHUP removes the files still registered and then
// ends the tool as the signal would have, so an interrupted write leaves nothing behind.
namespace dovro::cli {

class TemporaryFiles {
 public:
  TemporaryFiles();
  // Removes what is still registered (nothing was moved into place) and restores the handlers.
  ~TemporaryFiles();
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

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

 private:
  struct sigaction saved_[3] = {};
};

}  // namespace dovro::cli
