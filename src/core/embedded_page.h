#pragma once

#include "core/asset_table.h"
#include "core/page_policy.h"

namespace dovro {

// Defined by source the page packer generates at build time.
const AssetTable& EmbeddedPageAssets();
const PagePolicy& EmbeddedPagePolicy();

}  // namespace dovro
