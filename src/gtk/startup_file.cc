#include "gtk/startup_file.h"

#include <string>
#include <utility>

#include "gtk/file_drop.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

// Runs in a world of its own (see file_drop.cc). The panel is wired only once the page is ready,
// which enables "Open it"; until then the file waits. A page that never gets ready (a failed
// self-test) never takes it, as it takes no drop either.
constexpr char kDeliverStartupFile[] = R"js(
const submit = () => document.getElementById('vault-decrypt-submit');
const ready = () => Boolean(submit()) && !submit().disabled;
if (!ready()) {
  await new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!ready()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(document.documentElement, {
      subtree: true, attributes: true, attributeFilter: ['disabled'],
    });
  });
}
document.getElementById('app-tab-open')?.click();
const zone = document.getElementById('vault-decrypt-dropzone');
if (!zone) return false;
let event;
if (readable) {
  const transfer = new DataTransfer();
  transfer.items.add(await fileFromArguments());
  event = new DragEvent('drop', { bubbles: true, cancelable: true, composed: true, dataTransfer: transfer });
} else {
  event = new CustomEvent('dovro-unreadable-drop', { bubbles: true, composed: true });
}
zone.dispatchEvent(event);
document.getElementById('vault-decrypt-password')?.focus();
return true;
)js";

class StartupFile final : public WebViewExtension {
 public:
  explicit StartupFile(Result<DroppedFile> file) : file_(std::move(file)) {}

  void ConfigureWebView(App&, Window& window, WebKitUserContentManager*) override {
    g_signal_connect(window.WebView(), "load-changed", G_CALLBACK(&StartupFile::OnLoadChanged),
                     this);
  }

 private:
  // The extension lives as long as the app, and so longer than any of its web views.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&OnLoadChanged), self);
    static_cast<StartupFile*>(self)->Deliver(view);
  }

  // Once: a reload of the page starts empty, as the page always does.
  void Deliver(WebKitWebView* view) {
    if (delivered_) return;
    delivered_ = true;
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
    const bool readable = file_.ok();
    // A number: the call takes numbers, strings and dictionaries only.
    g_variant_builder_add(&args, "{sv}", "readable", g_variant_new_int32(readable ? 1 : 0));
    if (readable) {
      AddFileArguments(args, file_.value());
      file_.value().bytes = {};  // the page has its own copy now
    }
    const std::string script = WithFileFromArguments(kDeliverStartupFile);
    webkit_web_view_call_async_javascript_function(view, script.c_str(), -1,
                                                   g_variant_builder_end(&args), "dovro-file-drop",
                                                   nullptr, nullptr, nullptr, nullptr);
  }

  Result<DroppedFile> file_;
  bool delivered_ = false;
};

}  // namespace

std::unique_ptr<WebViewExtension> MakeStartupFile(Result<DroppedFile> file) {
  return std::make_unique<StartupFile>(std::move(file));
}

}  // namespace dovro::gtk
