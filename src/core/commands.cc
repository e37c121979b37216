#include "core/commands.h"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "core/file_io.h"
#include "core/oneshot.h"
#include "core/utf8.h"

namespace dovro {
namespace {

using ordered_json = nlohmann::ordered_json;

Outcome ok(const ordered_json& record) { return {true, record.dump()}; }
Outcome fail(std::string message) { return {false, std::move(message)}; }

// Opens a dialog and continues with `then` on a pool task once the user has answered, so no
// thread waits while the dialog is open.
void ask(const CommandHost& host, void (FileDialogs::*open)(DialogOptions, FileDialogs::Done),
         DialogOptions options, std::function<void(Received<DialogAnswer>)> then) {
  if (!host.dialogs || !host.pool) std::abort();  // set up at start-up; anything else is a bug
  auto [tx, rx] = oneshot<DialogAnswer>();
  auto sender = std::make_shared<Sender<DialogAnswer>>(std::move(tx));
  WorkerPool* pool = host.pool;
  std::move(rx).then([pool, then = std::move(then)](Received<DialogAnswer> r) mutable {
    pool->spawn([then = std::move(then), r = std::move(r)]() mutable { then(std::move(r)); });
  });
  // A send can only fail once nobody waits any more, and then there is nobody to tell.
  (host.dialogs->*open)(std::move(options),
                        [sender](DialogAnswer answer) { (void)sender->send(std::move(answer)); });
}

}  // namespace

FileFilter save_filter_for(const std::string& filename) {
  g_autofree gchar* lower = g_utf8_strdown(filename.data(), static_cast<gssize>(filename.size()));
  const bool txt = std::string_view(lower).ends_with(".txt");
  return txt ? FileFilter{"Recovery sheet", {"txt"}} : FileFilter{"Vault", {"json"}};
}

void save_vault_file(const CommandHost& host, SavePayload payload, Reply reply) {
  DialogOptions options;
  options.title = "Save vault file";
  options.filters = {save_filter_for(payload.filename)};
  options.default_name = payload.filename;
  options.start_dir = save_start_dir(host.env);
  ask(host, &FileDialogs::save_file, std::move(options),
      [text = std::move(payload.text), reply = std::move(reply)](Received<DialogAnswer> r) {
        if (std::holds_alternative<ChannelClosed>(r)) {
          return reply(
              fail(std::string("save dialog channel closed: ") + ChannelClosed::kDescription));
        }
        const DialogAnswer& answer = std::get<DialogAnswer>(r);
        if (!answer) return reply(ok({{"saved", false}, {"path", nullptr}}));
        if (!answer->path) return reply(fail("invalid path: URL is not a valid path"));
        const std::string& path = *answer->path;
        if (Status written = write_whole_file(path, text); !written)
          return reply(fail("write failed: " + written.error().message));
        reply(ok({{"saved", true}, {"path", utf8_lossy(path)}}));
      });
}

void pick_vault_file(const CommandHost& host, Reply reply) {
  DialogOptions options;
  options.title = "Open a vault";
  options.filters = {FileFilter{"Vault", {"json", "vault", "txt"}}};
  ask(host, &FileDialogs::pick_file, std::move(options),
      [reply = std::move(reply)](Received<DialogAnswer> r) {
        if (std::holds_alternative<ChannelClosed>(r)) {
          return reply(
              fail(std::string("open dialog channel closed: ") + ChannelClosed::kDescription));
        }
        const DialogAnswer& answer = std::get<DialogAnswer>(r);
        if (!answer)
          return reply(ok({{"loaded", false}, {"text", nullptr}, {"filename", nullptr}}));
        if (!answer->path) return reply(fail("invalid path: URL is not a valid path"));
        Result<std::string> read = read_whole_file(*answer->path, kMaxVaultFileBytes);
        if (!read) return reply(fail("read failed: " + read.error().message));
        const std::string& text = read.value();
        if (auto valid = check_utf8(text); !valid)
          return reply(fail("file is not valid UTF-8: " + valid.error().describe()));
        const auto name = base_name(*answer->path);
        reply(ok({{"loaded", true},
                  {"text", text},
                  {"filename", name ? ordered_json(*name) : ordered_json(nullptr)}}));
      });
}

// The reply is taken like the dialog commands take theirs, which hand it on.
void copy_to_clipboard(const CommandHost& host, const std::string& text,
                       Reply reply) {  // NOLINT(performance-unnecessary-value-param)
  if (!host.clipboard) std::abort();  // set up at start-up; anything else is a bug
  auto [tx, rx] = oneshot<Status>();
  auto sender = std::make_shared<Sender<Status>>(std::move(tx));
  std::move(rx).then([reply = std::move(reply)](Received<Status> r) {
    if (std::holds_alternative<ChannelClosed>(r))
      return reply(fail(std::string("clipboard write failed: ") + kClosingDescription));
    const Status& written = std::get<Status>(r);
    if (!written) return reply(fail("clipboard write failed: " + written.error().message));
    reply(Outcome{true, "null"});
  });
  // The worker returns at once; the answer comes when the main thread has written (or dropped
  // the write because the application is closing).
  host.clipboard->WriteText(text, [sender](Status s) { (void)sender->send(std::move(s)); });
}

}  // namespace dovro
