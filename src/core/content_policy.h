#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/nonce.h"

namespace dovro {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

// Splits "name src src; name src" into directives; blanks around each part are dropped.
std::vector<PolicyDirective> ParsePolicy(std::string_view policy);
std::string FormatPolicy(const std::vector<PolicyDirective>& directives);

struct PolicyExtension {
  std::string_view style_nonce_marker;
  std::string_view script_nonce_marker;
  std::span<const std::string_view> script_hashes;           // every script file of the page
  std::span<const std::string_view> document_script_hashes;  // this document's inline scripts
};

struct ExtendedDocument {
  std::string document;
  std::string policy;
};

// Gives one response of a page document its own nonces: each marker in the document is replaced
// by a fresh nonce, and the header policy is widened by exactly those nonces and the hashes.
ExtendedDocument ExtendPolicy(std::string_view base_policy, std::string_view document,
                              const PolicyExtension& extension, NonceSource& nonces);

// The policy of the crypto worker's own response. A worker lives under the policy its script was
// served with, not under the page's, so without this it would run under none. It keeps the page's
// fallback and script sources (the worker loads the page's crypto library from the asset scheme
// and compiles its wasm) and nothing else: every other kind of request falls back to the
// fallback, 'none', since the worker fetches nothing and talks only to the page.
std::string WorkerPolicy(std::string_view base_policy);

}  // namespace dovro
