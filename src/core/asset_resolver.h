#pragma once

#include <string>
#include <string_view>

#include "core/asset_table.h"

namespace dovro {

struct ResolvedAsset {
  const EmbeddedAsset* asset = nullptr;  // null only when even the page document is missing
  std::string path;                      // the table path that matched
};

// Maps a request path (no query or fragment) to a page file. Every path that names no file falls
// back to the page document, so the web view never sees an error for a stray request.
ResolvedAsset ResolveAsset(const AssetTable& table, std::string_view url_path);

}  // namespace dovro
