#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/file_dialogs.h"
#include "core/paths.h"
#include "core/print_dialog.h"
#include "core/result.h"
#include "core/vault_keeping.h"
#include "core/worker_pool.h"

#include <mutex>
#include <optional>

namespace dovro {

// The folder of the last file saved or opened in this run, where the next save dialog starts.
class LastFolder {
 public:
  void Remember(const std::string& file_path);
  std::optional<std::string> Get() const {
    std::lock_guard lock(mu_);
    return folder_;
  }

 private:
  mutable std::mutex mu_;
  std::optional<std::string> folder_;
};

// What a call gives back to the page: the result record as JSON text, or one error string.
struct Outcome {
  bool ok = false;
  std::string body;
  ErrorKind kind = ErrorKind::kOther;  // of a failure: what the page may act on
  friend bool operator==(const Outcome&, const Outcome&) = default;
};
using Reply = std::function<void(Outcome)>;

// The platform pieces the commands use; all live as long as the application.
struct CommandHost {
  FileDialogs* dialogs = nullptr;
  ClipboardFacility* clipboard = nullptr;
  WorkerPool* pool = nullptr;  // where a command continues after its dialog answered
  GetEnv env;
  VaultKeeping* keeping = nullptr;  // whether the latest vault is kept; a save says so itself
  LastFolder* last_folder = nullptr;  // where save dialogs start; none: the default folder
  // Whether a dialog command's dialog is on screen: one at a time, shared by every copy.
  std::shared_ptr<std::atomic<bool>> dialog_open = std::make_shared<std::atomic<bool>>(false);
  PrintDialog* printer = nullptr;  // the page's print dialog; it shares the one-dialog rule
};

// What a command reports when the platform dropped its work because the event loop has ended.
inline constexpr const char* kClosingDescription = "the application is closing";
// What a dialog command reports when another command's dialog is still open: a page script that
// stacked dialogs would otherwise bury the window (and its Quit) under them.
inline constexpr const char* kDialogOpenDescription = "another dialog is already open";

struct SavePayload {
  std::string filename;
  std::string text;
  std::optional<std::string> vault;  // the envelope ID of the vault the file keeps
};

// Each runs inside a task of the pool and calls `reply` exactly once, possibly later from
// another thread. No command waits: the dialog commands return while their dialog is open, the
// copy while the main thread writes the clipboard.
void SaveVaultFile(const CommandHost& host, SavePayload payload, Reply reply);
void PickVaultFile(const CommandHost& host, Reply reply);
// Shows the print dialog for the page: resolves with `{"printed": bool}` once it was cancelled or
// the printing has ended.
void PrintPage(const CommandHost& host, Reply reply);
void CopyToClipboard(const CommandHost& host, const std::string& text, Reply reply);
// The opened message: resolves with `{"clears_in_seconds": 30}`.
void CopySecretToClipboard(const CommandHost& host, std::string text, Reply reply);
// Records whether the Lock panel holds a typed message that was never locked.
void SetTypedMessage(const CommandHost& host, bool typed, const Reply& reply);
// Records whether the page's latest vault is still unkept, so that quitting can ask first.
void SetUnkeptVault(const CommandHost& host, bool unkept, std::optional<std::string> vault,
                    const Reply& reply);

// What the open dialog offers: every file the page reads first, then each kind alone.
std::vector<FileFilter> PickFilters();

// "Vault"/json unless the Unicode-lower-cased name ends in ".txt".
FileFilter SaveFilterFor(const std::string& filename);

}  // namespace dovro
