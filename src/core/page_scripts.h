#pragma once

#include <string>
#include <string_view>

#include "core/bridge_key.h"

namespace dovro {

// The page-start script of ui/host/shell-start.js with its markers filled in: the frozen global
// `__DOVRO__` whose `invoke(name, args)` calls go to `base_url` (the bridge scheme's root, e.g.
// "ipc://localhost/") followed by the name, carrying `key`, which lives only in the script's
// closure; and the entry point through which the shell hands the page a file (see
// kReceiveFileCall).
std::string ShellStartScript(const BridgeKey& key, std::string_view base_url);

// The body of the one call the shell makes into the page, given a `file` record.
inline constexpr const char* kReceiveFileCall = "return __DOVRO__.receiveFile(file);";

}  // namespace dovro
