#include "core/page_scripts.h"

#include "core/bridge.h"
#include "core/shell_start_script.h"

namespace dovro {
namespace {

void ReplaceAll(std::string& text, std::string_view marker, std::string_view value) {
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

}  // namespace

std::string ShellStartScript(const BridgeKey& key, std::string_view base_url) {
  std::string script = kShellStartScriptTemplate;
  // Each value is a plain token (hex, a URL of the policy's scheme and host, a header name), so
  // it needs no quoting inside the script's string literals.
  ReplaceAll(script, "__DOVRO_BRIDGE_KEY__", key.Hex());
  ReplaceAll(script, "__DOVRO_BRIDGE_BASE__", base_url);
  ReplaceAll(script, "__DOVRO_KEY_HEADER__", kKeyHeader);
  ReplaceAll(script, "__DOVRO_KIND_HEADER__", kErrorKindHeader);
  return script;
}

}  // namespace dovro
