#include "gtk/file_delivery.h"

#include <gio/gio.h>

#include <cstddef>
#include <optional>
#include <string>

#include "core/file_io.h"
#include "core/page_scripts.h"

namespace dovro::gtk {
namespace {

// One `file` record for the page: its name and one more member.
void Hand(WebKitWebView* view, const std::string& name, const char* member, const char* value) {
  GVariantBuilder file;
  g_variant_builder_init(&file, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&file, "{sv}", "name", g_variant_new_string(name.c_str()));
  g_variant_builder_add(&file, "{sv}", member, g_variant_new_string(value));
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "file", g_variant_builder_end(&file));
  // In the page's own world: the entry point is the frozen one the page-start script made.
  webkit_web_view_call_async_javascript_function(view, kReceiveFileCall, -1,
                                                 g_variant_builder_end(&args), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

// A file whose bytes are no vault text may still be one the page reads itself (a picture of a
// printed recovery sheet): the page gets those bytes as they are, up to the largest picture it
// reads, and decides.
constexpr std::size_t kMaxOtherFileBytes = std::size_t{40} * 1024 * 1024;

struct Job {
  std::string path;
  std::string name;
  std::optional<Result<std::string>> read;
  bool as_bytes = false;  // `read` holds the file's bytes, not its text
};

bool ForThePageToRead(const Result<std::string>& read) {
  // Text the page could hold but this call cannot carry (it ends at a NUL) is no vault text
  // either: a NUL never occurs in any form of a vault.
  if (read) return read.value().find('\0') != std::string::npos;
  return read.error().kind == ErrorKind::kNotUtf8 || read.error().kind == ErrorKind::kTooLarge;
}

void Read(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  job->read = ReadVaultFile(job->path);
  if (ForThePageToRead(*job->read)) {
    if (Result<std::string> bytes = ReadWholeFile(job->path, kMaxOtherFileBytes)) {
      job->read = std::move(bytes);
      job->as_bytes = true;
    }
  }
  g_task_return_boolean(task, TRUE);
}

void OnRead(GObject* source, GAsyncResult* result, gpointer) {
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  auto* view = WEBKIT_WEB_VIEW(source);
  Result<std::string>& read = *job->read;
  if (!read) {
    Hand(view, job->name, "failure", std::string(KindName(read.error().kind)).c_str());
    return;
  }
  if (job->as_bytes) {
    g_autofree char* data = g_base64_encode(reinterpret_cast<const guchar*>(read.value().data()),
                                            read.value().size());
    Hand(view, job->name, "data", data);
  } else {
    Hand(view, job->name, "text", read.value().c_str());
  }
  read.value().clear();  // the page has its own copy now
}

std::string ShownName(const std::string& path) {
  // A name in another encoding than UTF-8 is shown with replacement characters.
  g_autofree char* name = g_filename_display_basename(path.c_str());
  return name;
}

}  // namespace

void DeliverFile(WebKitWebView* view, const std::string& path) {
  auto* job = new Job{path, ShownName(path), std::nullopt};
  Hand(view, job->name, "state", "loading");
  // The task holds the view until the answer is handed over.
  g_autoptr(GTask) task = g_task_new(view, nullptr, OnRead, nullptr);
  g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task, Read);
}

void DeliverUnreadable(WebKitWebView* view, const std::string& name) {
  Hand(view, name, "failure", std::string(KindName(ErrorKind::kUnreadable)).c_str());
}

}  // namespace dovro::gtk
