#include "gtk/asset_scheme.h"

#include <libsoup/soup.h>

namespace dovro::gtk {
namespace {

class AssetScheme final : public WebViewExtension {
 public:
  AssetScheme(std::string scheme, std::unique_ptr<AssetServer> server)
      : scheme_(std::move(scheme)), server_(std::move(server)) {}

  void ConfigureContext(App&, WebKitWebContext* context) override {
    webkit_web_context_register_uri_scheme(context, scheme_.c_str(), &AssetScheme::Handle, this,
                                           nullptr);
  }

 private:
  static void Handle(WebKitURISchemeRequest* request, gpointer data) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    AssetResponse response = static_cast<AssetScheme*>(data)->server_->Serve(path ? path : "/");

    auto* body = new std::string(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(reply, response.status, nullptr);
    // Once headers are set, the response's own content type is ignored: it has to be a header.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
    g_object_unref(stream);
    g_bytes_unref(bytes);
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
