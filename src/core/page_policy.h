#pragma once

#include <string>
#include <string_view>

namespace dovro {

// Scheme names, nonce markers and the base content policy, fixed when the page is packed. The page
// build reads the same source, so its meta copy and its markers always agree with what is served.
struct PagePolicy {
  std::string_view asset_scheme;
  std::string_view asset_host;
  std::string_view bridge_scheme;
  std::string_view bridge_host;
  std::string_view style_nonce_marker;
  std::string_view script_nonce_marker;
  std::string_view base_policy;

  std::string AssetOrigin() const {
    return std::string(asset_scheme) + "://" + std::string(asset_host);
  }
};

}  // namespace dovro
