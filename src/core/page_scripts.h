#pragma once

#include <string>
#include <string_view>

#include "core/bridge_key.h"

namespace dovro {

// Installs the frozen global `__DOVRO__` whose `invoke(name, args)` returns a promise of the
// result record, rejected with a plain string. The key lives only in the script's closure; calls
// go to `base_url` (the bridge scheme's root, e.g. "ipc://localhost/") followed by the name.
std::string BridgePageScript(const BridgeKey& key, std::string_view base_url);

// The dialog facility's own page-start script: alert and confirm become facility calls.
std::string DialogPageScript();

}  // namespace dovro
