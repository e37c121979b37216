#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dovro {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct DialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_name;
  std::optional<std::string> start_dir;  // raw file-system bytes
  friend bool operator==(const DialogOptions&, const DialogOptions&) = default;
};

// What the user chose: a local path, or a URL the facility could not map to one.
struct Location {
  std::optional<std::string> path;  // raw file-system bytes
  std::string url;
};

// Empty when the user cancelled.
using DialogAnswer = std::optional<Location>;

// Native pick-one-file and save-file dialogs. May be started from any thread; the facility
// presents the dialog on the main thread itself and calls `done` at most once. When it cannot
// present the dialog it destroys `done` uncalled, which the caller observes as a closed channel.
class FileDialogs {
 public:
  using Done = std::function<void(DialogAnswer)>;
  virtual ~FileDialogs() = default;
  virtual void PickFile(DialogOptions options, Done done) = 0;
  virtual void SaveFile(DialogOptions options, Done done) = 0;
};

}  // namespace dovro
