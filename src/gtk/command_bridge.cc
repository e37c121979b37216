#include "gtk/command_bridge.h"

#include <libsoup/soup.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/bridge.h"
#include "core/command_handler.h"
#include "core/page_scripts.h"
#include "core/percent_decode.h"
#include "core/wipe.h"
#include "core/worker_pool.h"
#include "gtk/app.h"
#include "gtk/file_dialogs.h"
#include "gtk/print_dialog.h"
#include "gtk/scheme_response.h"
#include "gtk/system_clipboard.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

// Enough threads for a save and a copy at once; a waiting dialog holds none.
constexpr std::size_t kWorkers = 2;

std::optional<std::string> Header(SoupMessageHeaders* headers, const char* name) {
  if (!headers) return std::nullopt;
  const char* v = soup_message_headers_get_one(headers, name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// Appends without leaving a copy behind: a body may carry a message being copied, and a grown
// string would hand its old buffer back to the allocator unwiped.
void AppendWiping(std::string& body, const char* data, std::size_t n) {
  if (body.size() + n > body.capacity()) {
    std::string grown;
    grown.reserve(std::max(body.capacity() * 2, body.size() + n));
    grown.append(body);
    WipeString(body);
    body.swap(grown);
  }
  body.append(data, n);
}

// Reads at most one byte past the limit: enough for the bridge to refuse an oversized call
// without ever holding more than that.
std::string ReadBody(WebKitURISchemeRequest* request) {
  g_autoptr(GInputStream) stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return {};
  std::string body;
  char buf[64 * 1024];
  while (body.size() <= kMaxBodyBytes) {
    const std::size_t want = std::min(sizeof buf, kMaxBodyBytes + 1 - body.size());
    const gssize n = g_input_stream_read(stream, buf, want, nullptr, nullptr);
    if (n <= 0) break;
    AppendWiping(body, buf, static_cast<std::size_t>(n));
  }
  sodium_memzero(buf, sizeof buf);
  return body;
}

void Finish(WebKitURISchemeRequest* request, const BridgeResponse& r, const std::string& origin) {
  HeaderList headers{
      {"Content-Type", r.status == 200 ? "application/json" : "text/plain; charset=utf-8"},
      {"Cache-Control", "no-store"}};
  if (r.allow_origin) headers.emplace_back("Access-Control-Allow-Origin", origin);
  // A failure of kind kOther carries no kind header, so the page has just the status and text to
  // go by.
  if (r.status != 200 && r.kind != ErrorKind::kOther) {
    headers.emplace_back(kErrorKindHeader, std::string(KindName(r.kind)));
    // The answer comes from another origin than the page's: the page reads only what is exposed.
    headers.emplace_back("Access-Control-Expose-Headers", kErrorKindHeader);
  }
  FinishSchemeRequest(request, r.status, headers, r.body);
}

class CommandBridge final : public WebViewExtension {
 public:
  CommandBridge(const PagePolicy& policy, VaultKeeping& keeping)
      : keeping_(keeping),
        scheme_(policy.bridge_scheme),
        base_url_(std::string(policy.bridge_scheme) + "://" + std::string(policy.bridge_host) +
                  "/"),
        page_origin_(policy.AssetOrigin()),
        pool_(kWorkers) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) std::abort();
  }

  void ConfigureContext(App& app, WebKitWebContext* context) override {
    app_ = &app;
    clipboard_.emplace(OpenSystemClipboard(app));
    dialogs_.emplace(app, [&app]() -> GtkWindow* {
      Window* main = app.FindWindow("main");
      return main ? main->Toplevel() : nullptr;
    });
    printer_.emplace(
        app,
        [&app]() -> WebKitWebView* {
          Window* main = app.FindWindow("main");
          return main ? main->WebView() : nullptr;
        },
        [&app]() -> GtkWindow* {
          Window* main = app.FindWindow("main");
          return main ? main->Toplevel() : nullptr;
        });
    CommandHost host{&*dialogs_, &*clipboard_, &pool_, ProcessEnv(), &keeping_, &last_folder_};
    host.printer = &*printer_;
    handler_.emplace(std::move(host));
    bridge_.emplace(BridgeKey::Generate(), page_origin_, *handler_, pool_);
    webkit_web_context_register_uri_scheme(context, scheme_.c_str(), &CommandBridge::OnRequest,
                                           this, nullptr);
  }

  void ConfigureWebView(App&, Window&, WebKitUserContentManager* content) override {
    const std::string source = ShellStartScript(bridge_->Key(), base_url_);
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
  }

 private:
  static void OnRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<CommandBridge*>(data);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string name = PercentDecode(path && *path == '/' ? path + 1 : (path ? path : ""));

    BridgeRequest call{method ? method : "", Header(headers, "Origin"), Header(headers, kKeyHeader),
                       std::move(name),      ReadBody(request)};
    // Answers may come from a worker, where copies of the reply callback also end: the
    // reference taken here is given back by the main-thread task that finishes the request,
    // never by whichever thread drops the last copy.
    g_object_ref(request);
    App* app = self->app_;
    const std::string* origin = &self->page_origin_;
    self->bridge_->Handle(std::move(call), [app, request, origin](BridgeResponse response) {
      app->Dispatch([request, origin, response = std::move(response)] {
        g_autoptr(WebKitURISchemeRequest) held = request;
        Finish(held, response, *origin);
      });
    });
  }

  VaultKeeping& keeping_;
  const std::string scheme_;
  const std::string base_url_;
  const std::string page_origin_;
  App* app_ = nullptr;
  LastFolder last_folder_;
  std::optional<ClipboardFacility> clipboard_;
  std::optional<NativeFileDialogs> dialogs_;
  std::optional<NativePrintDialog> printer_;
  std::optional<CommandHandler> handler_;
  std::optional<Bridge> bridge_;
  // Last, so it is joined first: its tasks use everything above.
  WorkerPool pool_;
};

}  // namespace

// The policy's values are copied during construction, but `keeping` is held by reference and must
// outlive the returned extension.
std::unique_ptr<WebViewExtension> MakeCommandBridge(const PagePolicy& policy,
                                                    VaultKeeping& keeping) {
  return std::make_unique<CommandBridge>(policy, keeping);
}

}  // namespace dovro::gtk
