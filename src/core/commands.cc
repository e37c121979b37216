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
#include "core/wipe.h"

namespace dovro {
namespace {

using ordered_json = nlohmann::ordered_json;

Outcome Ok(const ordered_json& record) { return {true, record.dump()}; }
Outcome Fail(std::string message, ErrorKind kind = ErrorKind::kOther) {
  return {false, std::move(message), kind};
}

// Claims the one dialog a command may show at a time; false while another command's is open.
bool ClaimDialog(const CommandHost& host) { return !host.dialog_open->exchange(true); }

// Opens a dialog (claimed first) and continues with `then` on a pool task once the user has
// answered, so no thread waits while the dialog is open.
void Ask(const CommandHost& host, void (FileDialogs::*open)(DialogOptions, FileDialogs::Done),
         DialogOptions options, std::function<void(Received<DialogAnswer>)> then) {
  if (!host.dialogs || !host.pool) std::abort();  // set up at start-up; anything else is a bug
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
}

}  // namespace

void LastFolder::Remember(const std::string& file_path) {
  const std::size_t slash = file_path.find_last_of('/');
  if (slash == std::string::npos) return;
  std::lock_guard lock(mu_);
  folder_ = slash == 0 ? std::string("/") : file_path.substr(0, slash);
}

std::vector<FileFilter> PickFilters() {
  return {
      FileFilter{"Vault, recovery sheet or picture of one",
                 {"json", "vault", "txt", "png", "jpg", "jpeg", "pdf"}},
      FileFilter{"Vault", {"json", "vault"}},
      FileFilter{"Recovery sheet (text)", {"txt"}},
      FileFilter{"Picture of a recovery sheet (PNG, JPEG)", {"png", "jpg", "jpeg"}},
      FileFilter{"PDF of a recovery sheet", {"pdf"}},
  };
}

FileFilter SaveFilterFor(const std::string& filename) {
  g_autofree gchar* lower = g_utf8_strdown(filename.data(), static_cast<gssize>(filename.size()));
  const bool txt = std::string_view(lower).ends_with(".txt");
  return txt ? FileFilter{"Recovery sheet", {"txt"}} : FileFilter{"Vault", {"json"}};
}

void SaveVaultFile(const CommandHost& host, SavePayload payload, Reply reply) {
  DialogOptions options;
  options.filters = {SaveFilterFor(payload.filename)};
  options.title = options.filters.front().name == "Recovery sheet" ? "Save recovery sheet"
                                                                   : "Save vault file";
  options.default_name = payload.filename;
  std::optional<std::string> last = host.last_folder ? host.last_folder->Get() : std::nullopt;
  options.start_dir = last ? last : SaveStartDir(host.env);
  if (!ClaimDialog(host)) {
    return reply(Fail(std::string("save dialog refused: ") + kDialogOpenDescription));
  }
  VaultKeeping* keeping = host.keeping;
  LastFolder* folder = host.last_folder;
  auto answered = [text = std::move(payload.text), vault = std::move(payload.vault), keeping, folder,
                   reply = std::move(reply)](Received<DialogAnswer> r) {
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
    if (folder) folder->Remember(path);
    // Kept: the vault this file is of, unless a newer one was sealed meanwhile.
    if (keeping) keeping->KeptBySave(vault);
    reply(Ok({{"saved", true}, {"path", Utf8Lossy(path)}}));
  };
  Ask(host, &FileDialogs::SaveFile, std::move(options), std::move(answered));
}

void PickVaultFile(const CommandHost& host, Reply reply) {
  DialogOptions options;
  options.title = "Open a vault";
  options.filters = PickFilters();
  if (!ClaimDialog(host)) {
    return reply(Fail(std::string("open dialog refused: ") + kDialogOpenDescription));
  }
  LastFolder* folder = host.last_folder;
  auto answered = [reply = std::move(reply), folder](Received<DialogAnswer> r) {
    if (std::holds_alternative<ChannelClosed>(r)) {
      return reply(
          Fail(std::string("open dialog channel closed: ") + ChannelClosed::kDescription));
    }
    const DialogAnswer& answer = std::get<DialogAnswer>(r);
    if (!answer)
      return reply(Ok({{"loaded", false}, {"text", nullptr}, {"filename", nullptr}}));
    if (!answer->path) return reply(Fail("invalid path: URL is not a valid path"));
    Result<PageFile> read = ReadFileForPage(*answer->path);
    if (!read) return reply(Fail(read.error().message, read.error().kind));
    const auto name = BaseName(*answer->path);
    const ordered_json filename = name ? ordered_json(*name) : ordered_json(nullptr);
    if (folder) folder->Remember(*answer->path);
    const std::string& content = read.value().content;
    if (!read.value().bytes) {
      return reply(Ok({{"loaded", true}, {"text", content}, {"filename", filename}}));
    }
    // A picture or a PDF of a printed sheet: the page reads the bytes itself, as it does a
    // dropped one's.
    g_autofree char* data =
        g_base64_encode(reinterpret_cast<const guchar*>(content.data()), content.size());
    reply(Ok({{"loaded", true}, {"text", nullptr}, {"data", data}, {"filename", filename}}));
  };
  Ask(host, &FileDialogs::PickFile, std::move(options), std::move(answered));
}

void PrintPage(const CommandHost& host, Reply reply) {
  if (!host.printer) std::abort();  // set up at start-up; anything else is a bug
  if (!ClaimDialog(host)) {
    return reply(Fail(std::string("print dialog refused: ") + kDialogOpenDescription));
  }
  auto [tx, rx] = Oneshot<PrintAnswer>();
  auto sender = std::make_shared<Sender<PrintAnswer>>(std::move(tx));
  std::move(rx).Then([open_flag = host.dialog_open,
                      reply = std::move(reply)](Received<PrintAnswer> r) {
    // Cancelled, printed or dropped, the dialog is gone: the next one may come.
    open_flag->store(false);
    if (std::holds_alternative<ChannelClosed>(r)) {
      return reply(
          Fail(std::string("print dialog channel closed: ") + ChannelClosed::kDescription));
    }
    const PrintAnswer& answer = std::get<PrintAnswer>(r);
    if (!answer.error.empty()) return reply(Fail("print failed: " + answer.error));
    reply(Ok({{"printed", answer.printed}}));
  });
  host.printer->Print([sender](PrintAnswer answer) { (void)sender->Send(std::move(answer)); });
}

namespace {

// The clipboard's answer, delivered to `reply` on the channel's side: `done` once the main thread
// has written, the write's failure otherwise.
Clipboard::Done ClipboardAnswer(Reply reply, Outcome done) {
  auto [tx, rx] = Oneshot<Status>();
  auto sender = std::make_shared<Sender<Status>>(std::move(tx));
  std::move(rx).Then([reply = std::move(reply), done = std::move(done)](Received<Status> r) {
    if (std::holds_alternative<ChannelClosed>(r))
      return reply(Fail(std::string("clipboard write failed: ") + kClosingDescription));
    const Status& written = std::get<Status>(r);
    if (!written) return reply(Fail("clipboard write failed: " + written.error().message));
    reply(done);
  });
  return [sender](Status s) { (void)sender->Send(std::move(s)); };
}

}  // namespace

void CopyToClipboard(const CommandHost& host, const std::string& text, Reply reply) {
  if (!host.clipboard) std::abort();  // set up at start-up; anything else is a bug
  // The worker returns at once; the answer comes when the main thread has written (or dropped
  // the write because the application is closing).
  host.clipboard->WriteText(text, ClipboardAnswer(std::move(reply), Outcome{true, "null"}));
}

void CopySecretToClipboard(const CommandHost& host, std::string text, Reply reply) {
  if (!host.clipboard) std::abort();  // set up at start-up; anything else is a bug
  host.clipboard->WriteSecret(
      std::move(text),
      ClipboardAnswer(std::move(reply), Ok({{"clears_in_seconds", kSecretClipboardSeconds}})));
  WipeString(text);  // what a short string's move left behind
}

void SetTypedMessage(const CommandHost& host, bool typed, const Reply& reply) {
  if (!host.keeping) std::abort();  // set up at start-up; anything else is a bug
  host.keeping->SetTypedMessage(typed);
  reply(Outcome{true, "null"});
}

void SetUnkeptVault(const CommandHost& host, bool unkept, std::optional<std::string> vault,
                    const Reply& reply) {
  if (!host.keeping) std::abort();  // set up at start-up; anything else is a bug
  host.keeping->SetUnkept(unkept, std::move(vault));
  reply(Outcome{true, "null"});
}

}  // namespace dovro
