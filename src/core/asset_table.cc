#include "core/asset_table.h"

namespace dovro {

const EmbeddedAsset* AssetTable::Find(std::string_view path) const {
  // Five entries: a scan beats any index.
  for (const EmbeddedAsset& asset : assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace dovro
