/*
 * Cleans up a request path, then tries up to four table paths in order and returns the first that
 * exists.
 */
#include "core/asset_resolver.h"

#include "core/percent_decode.h"

namespace dovro {

ResolvedAsset ResolveAsset(const AssetTable& table, std::string_view url_path) {
  // Removed before decoding, so an encoded slash at the end (/a%2F) stays part of the name.
  if (url_path.ends_with('/')) url_path.remove_suffix(1);
  const std::string decoded = PercentDecode(url_path);
  const std::string name = decoded.empty() ? std::string("index.html")
                                           : decoded.substr(decoded.starts_with('/') ? 1 : 0);

  for (const std::string& candidate :
       {"/" + name, "/" + name + ".html", "/" + name + "/index.html", std::string("/index.html")}) {
    if (const EmbeddedAsset* asset = table.Find(candidate)) return {asset, candidate};
  }
  return {};
}

}  // namespace dovro
