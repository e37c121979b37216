/*
 * Answers web view requests for a custom URI scheme on the callback's own thread: the request path
 * goes to the asset server, and its status, headers and body go to FinishSchemeRequest.
 */
#include "gtk/asset_scheme.h"

#include "gtk/scheme_response.h"

namespace dovro::gtk {
namespace {

class AssetScheme final : public WebViewExtension {
 public:
  AssetScheme(std::string scheme, std::unique_ptr<AssetServer> server)
      : scheme_(std::move(scheme)), server_(std::move(server)) {}

  void ConfigureContext(App&, WebKitWebContext* context) override {
    // WebKit keeps `this` as a raw pointer with no destroy callback, so the extension must outlive
    // the requests it serves.
    webkit_web_context_register_uri_scheme(context, scheme_.c_str(), &AssetScheme::Handle, this,
                                           nullptr);
  }

 private:
  static void Handle(WebKitURISchemeRequest* request, gpointer data) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path is served as the root.
    AssetResponse response = static_cast<AssetScheme*>(data)->server_->Serve(path ? path : "/");

    FinishSchemeRequest(request, response.status, response.headers, std::move(response.body));
  }

  std::string scheme_;
  std::unique_ptr<AssetServer> server_;
};

}  // namespace

std::unique_ptr<WebViewExtension> MakeAssetScheme(std::string scheme,
                                                  std::unique_ptr<AssetServer> server) {
  return std::make_unique<AssetScheme>(std::move(scheme), std::move(server));
}

}  // namespace dovro::gtk
