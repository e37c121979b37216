#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/asset_table.h"
#include "core/nonce.h"
#include "core/page_policy.h"

namespace dovro {

struct AssetResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::string body;

  // The value of a header, or empty if it was not sent.
  std::string_view Header(std::string_view name) const;
};

// The page's worker scripts (the crypto worker's, the PDF reader's): each served with a policy of
// its own (WorkerPolicy), as a worker runs under its own response's policy, not the page's.
inline constexpr std::string_view kWorkerScriptPath = "/worker.js";
inline constexpr std::string_view kPdfWorkerScriptPath = "/pdf-worker.js";

// Answers the web view's requests on the asset scheme. Keeps nothing between requests: every
// response is resolved, expanded and, for a page document, given fresh nonces anew.
class AssetServer {
 public:
  AssetServer(const AssetTable& table, const PagePolicy& policy, NonceSource& nonces)
      : table_(table), policy_(policy), nonces_(nonces) {}

  AssetResponse Serve(std::string_view url_path) const;

 private:
  const AssetTable& table_;
  const PagePolicy& policy_;
  NonceSource& nonces_;
};

}  // namespace dovro
