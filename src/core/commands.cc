#include "core/commands.h"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "core/file_io.h"
#include "core/oneshot.h"
#include "core/paths.h"
#include "core/utf8.h"

namespace dovro {
namespace {

using ordered_json = nlohmann::ordered_json;

Outcome Ok(const ordered_json& record) { return {true, record.dump()}; }
Outcome Fail(std::string message, ErrorKind kind = ErrorKind::kOther) {
  return {false, std::move(message), kind};
}

// Opens a dialog and continues with `then` on a pool task once the user has answered, so no
// thread waits while the dialog is open. False, with nothing shown, while another dialog is open.
bool Ask(const CommandHost& host, void (FileDialogs::*open)(DialogOptions, FileDialogs::Done),
         DialogOptions options, std::function<void(Received<DialogAnswer>)> then) {
  if (!host.dialogs || !host.pool) std::abort();  // set up at start-up; anything else is a bug
  if (host.dialog_open->exchange(true)) return false;
  auto [tx, rx] = Oneshot<DialogAnswer>();
  auto sender = std::make_shared<Sender<DialogAnswer>>(std::move(tx));
  WorkerPool* pool = host.pool;
  std::move(rx).Then([pool, open_flag = host.dialog_open,
                      then = std::move(then)](Received<DialogAnswer> r) mutable {
    // Answered or dropped, the dialog is gone: the next one may come.
    open_flag->store(false);
    pool->Spawn([then = std::move(then), r = std::move(r)]() mutable { then(std::move(r)); });
  });
  // A send can only fail once nobody waits any more, and then there is nobody to tell.
  (host.dialogs->*open)(std::move(options),
                        [sender](DialogAnswer answer) { (void)sender->Send(std::move(answer)); });
  return true;
}

}  // namespace

FileFilter SaveFilterFor(const std::string& filename) {
  g_autofree gchar* lower = g_utf8_strdown(filename.data(), static_cast<gssize>(filename.size()));
  const bool txt = std::string_view(lower).ends_with(".txt");
  return txt ? FileFilter{"Recovery sheet", {"txt"}} : FileFilter{"Vault", {"json"}};
}

void SaveVaultFile(const CommandHost& host, SavePayload payload, Reply reply) {
  DialogOptions options;
  options.title = "Save vault file";
  options.filters = {SaveFilterFor(payload.filename)};
  options.default_name = payload.filename;
  options.start_dir = SaveStartDir(host.env);
  VaultKeeping* keeping = host.keeping;
  auto answered = [text = std::move(payload.text), keeping, reply](Received<DialogAnswer> r) {
    if (std::holds_alternative<ChannelClosed>(r)) {
      return reply(
          Fail(std::string("save dialog channel closed: ") + ChannelClosed::kDescription));
    }
    const DialogAnswer& answer = std::get<DialogAnswer>(r);
    if (!answer) return reply(Ok({{"saved", false}, {"path", nullptr}}));
    if (!answer->path) return reply(Fail("invalid path: URL is not a valid path"));
    const std::string& path = *answer->path;
    if (Status written = WriteWholeFile(path, text); !written)
      return reply(Fail("write failed: " + written.error().message));
    // The page saves nothing but its latest vault's file and recovery sheet.
    if (keeping) keeping->SetUnkept(false);
    reply(Ok({{"saved", true}, {"path", Utf8Lossy(path)}}));
  };
  if (!Ask(host, &FileDialogs::SaveFile, std::move(options), std::move(answered)))
    reply(Fail(std::string("save dialog refused: ") + kDialogOpenDescription));
}

void PickVaultFile(const CommandHost& host, Reply reply) {
  DialogOptions options;
  options.title = "Open a vault";
  options.filters = {FileFilter{"Vault", {"json", "vault", "txt"}}};
  auto answered = [reply](Received<DialogAnswer> r) {
    if (std::holds_alternative<ChannelClosed>(r)) {
      return reply(
          Fail(std::string("open dialog channel closed: ") + ChannelClosed::kDescription));
    }
    const DialogAnswer& answer = std::get<DialogAnswer>(r);
    if (!answer)
      return reply(Ok({{"loaded", false}, {"text", nullptr}, {"filename", nullptr}}));
    if (!answer->path) return reply(Fail("invalid path: URL is not a valid path"));
    Result<std::string> read = ReadVaultFile(*answer->path);
    if (!read) return reply(Fail(read.error().message, read.error().kind));
    const auto name = BaseName(*answer->path);
    reply(Ok({{"loaded", true},
              {"text", read.value()},
              {"filename", name ? ordered_json(*name) : ordered_json(nullptr)}}));
  };
  if (!Ask(host, &FileDialogs::PickFile, std::move(options), std::move(answered)))
    reply(Fail(std::string("open dialog refused: ") + kDialogOpenDescription));
}

// The reply is taken like the dialog commands take theirs, which hand it on.
void CopyToClipboard(const CommandHost& host, const std::string& text,
                     Reply reply) {   // NOLINT(performance-unnecessary-value-param)
  if (!host.clipboard) std::abort();  // set up at start-up; anything else is a bug
  auto [tx, rx] = Oneshot<Status>();
  auto sender = std::make_shared<Sender<Status>>(std::move(tx));
  std::move(rx).Then([reply = std::move(reply)](Received<Status> r) {
    if (std::holds_alternative<ChannelClosed>(r))
      return reply(Fail(std::string("clipboard write failed: ") + kClosingDescription));
    const Status& written = std::get<Status>(r);
    if (!written) return reply(Fail("clipboard write failed: " + written.error().message));
    reply(Outcome{true, "null"});
  });
  // The worker returns at once; the answer comes when the main thread has written (or dropped
  // the write because the application is closing).
  host.clipboard->WriteText(text, [sender](Status s) { (void)sender->Send(std::move(s)); });
}

void SetUnkeptVault(const CommandHost& host, bool unkept, const Reply& reply) {
  if (!host.keeping) std::abort();  // set up at start-up; anything else is a bug
  host.keeping->SetUnkept(unkept);
  reply(Outcome{true, "null"});
}

}  // namespace dovro
