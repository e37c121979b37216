#include "gtk/file_delivery.h"

#include <gio/gio.h>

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

struct Job {
  std::string path;
  std::string name;
  std::optional<Result<PageFile>> read;
};

void Read(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  job->read = ReadFileForPage(job->path);
  g_task_return_boolean(task, TRUE);
}

void OnRead(GObject* source, GAsyncResult* result, gpointer) {
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  auto* view = WEBKIT_WEB_VIEW(source);
  Result<PageFile>& read = *job->read;
  if (!read) {
    Hand(view, job->name, "failure", std::string(KindName(read.error().kind)).c_str());
    return;
  }
  std::string& content = read.value().content;
  if (read.value().bytes) {
    g_autofree char* data =
        g_base64_encode(reinterpret_cast<const guchar*>(content.data()), content.size());
    Hand(view, job->name, "data", data);
  } else {
    Hand(view, job->name, "text", content.c_str());
  }
  content.clear();  // the page has its own copy now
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
