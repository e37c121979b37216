#include "core/asset_server.h"

#include "core/asset_resolver.h"
#include "core/brotli.h"
#include "core/content_policy.h"
#include "core/content_type.h"

namespace dovro {

// Names are compared exactly, including case. The returned view points into this response and must
// not outlive it.
std::string_view AssetResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

AssetResponse AssetServer::Serve(std::string_view url_path) const {
  const std::string origin = policy_.AssetOrigin();
  const ResolvedAsset resolved = ResolveAsset(table_, url_path);
  if (resolved.asset == nullptr) {
    return {500,
            {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", origin}},
            "asset not found: " + std::string(url_path)};
  }

  Result<std::string> raw = BrotliDecompress(resolved.asset->brotli, resolved.asset->raw_size);
  if (!raw) {
    // The table is built with the executable, so this means a broken build; say which file.
    return {500,
            {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", origin}},
            "asset " + resolved.path + " is damaged: " + raw.error().message};
  }

  AssetResponse response{200,
                         {{"Content-Type", std::string(ContentTypeFor(resolved.path))},
                          {"Access-Control-Allow-Origin", origin}},
                         std::move(raw.value())};
  if (resolved.path.ends_with(".html")) {
    const PolicyExtension extension{
        policy_.style_nonce_marker, policy_.script_nonce_marker, table_.script_hashes, {}};
    ExtendedDocument extended =
        ExtendPolicy(policy_.base_policy, response.body, extension, nonces_);
    response.body = std::move(extended.document);
    response.headers.emplace_back("Content-Security-Policy", std::move(extended.policy));
  } else if (resolved.path == kWorkerScriptPath || resolved.path == kPdfWorkerScriptPath) {
    response.headers.emplace_back("Content-Security-Policy", WorkerPolicy(policy_.base_policy));
  }
  return response;
}

}  // namespace dovro
