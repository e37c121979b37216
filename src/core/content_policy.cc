/*
 * Parses a content security policy into directives, changes them and writes them back as one
 * header line. ExtendPolicy works on a copy of the document: it swaps the markers for fresh nonces
 * and hands those nonces to Widen, so header and document agree. WorkerPolicy filters the parsed
 * list instead. Directives keep their order throughout.
 */
#include "core/content_policy.h"

#include <algorithm>

namespace dovro {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f";

// Returns a view into the given text, so it lives no longer than that text. Blank input gives an
// empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(kBlanks);
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(kBlanks, pos)) != std::string_view::npos) {
    // Without a following blank the search gives npos, and min turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find_first_of(kBlanks, pos), text.size());
    words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// Replaces each occurrence of the marker with its own nonce; returns the nonces in order.
std::vector<std::string> ReplaceMarker(std::string& document, std::string_view marker,
                                       NonceSource& nonces) {
  std::vector<std::string> made;
  // An empty string is found at every position, so the loop below would insert nonces without end.
  if (marker.empty()) return made;
  std::size_t pos = 0;
  while ((pos = document.find(marker, pos)) != std::string::npos) {
    made.push_back(FormatNonce(nonces.Next()));
    document.replace(pos, marker.size(), made.back());
    // Continues behind the inserted nonce, so its own characters are not searched for the marker.
    pos += made.back().size();
  }
  return made;
}

// With no nonce and no hash the policy stays untouched. Otherwise the first directive of this
// name, or a new one at the end, gains 'self' if it lacks it, then the nonces, then the hashes.
void Widen(std::vector<PolicyDirective>& directives, std::string_view name,
           const std::vector<std::string>& nonces,
           std::initializer_list<std::span<const std::string_view>> hash_lists) {
  bool any_hash = false;
  for (const auto& list : hash_lists) any_hash = any_hash || !list.empty();
  if (nonces.empty() && !any_hash) return;

  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const PolicyDirective& d) { return d.name == name; });
  if (it == directives.end()) {
    directives.push_back({std::string(name), {}});
    // push_back may move the elements, so the iterator must be taken again.
    it = directives.end() - 1;
  }
  auto& sources = it->sources;
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
    sources.emplace_back("'self'");
  }
  for (const std::string& nonce : nonces) sources.push_back("'nonce-" + nonce + "'");
  for (const auto& list : hash_lists) {
    for (std::string_view hash : list) sources.emplace_back(hash);
  }
}

}  // namespace

// Empty parts are skipped and a directive may have no sources: "a x;;b" gives a with x, and b
// alone.
std::vector<PolicyDirective> ParsePolicy(std::string_view policy) {
  std::vector<PolicyDirective> directives;
  while (!policy.empty()) {
    const std::size_t semicolon = policy.find(';');
    const std::string_view part = Trim(policy.substr(0, semicolon));
    // Without the npos case, npos + 1 would wrap to 0, the whole text would be kept and the loop
    // would not end.
    policy =
        semicolon == std::string_view::npos ? std::string_view{} : policy.substr(semicolon + 1);
    std::vector<std::string> words = Words(part);
    if (words.empty()) continue;
    PolicyDirective directive{std::move(words.front()), {}};
    directive.sources.assign(std::make_move_iterator(words.begin() + 1),
                             std::make_move_iterator(words.end()));
    directives.push_back(std::move(directive));
  }
  return directives;
}

std::string FormatPolicy(const std::vector<PolicyDirective>& directives) {
  std::string out;
  for (const PolicyDirective& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const std::string& source : directive.sources) out += " " + source;
  }
  return out;
}

ExtendedDocument ExtendPolicy(std::string_view base_policy, std::string_view document,
                              const PolicyExtension& extension, NonceSource& nonces) {
  ExtendedDocument result{std::string(document), {}};
  std::vector<PolicyDirective> directives = ParsePolicy(base_policy);

  // Scripts go before styles, which fixes the order in which nonces are drawn.
  const std::vector<std::string> script_nonces =
      ReplaceMarker(result.document, extension.script_nonce_marker, nonces);
  Widen(directives, "script-src", script_nonces,
        {extension.script_hashes, extension.document_script_hashes});

  const std::vector<std::string> style_nonces =
      ReplaceMarker(result.document, extension.style_nonce_marker, nonces);
  // Styles have no hashes, so this directive changes only if a marker was found. Browsers ignore
  // 'unsafe-inline' once a nonce is listed.
  Widen(directives, "style-src", style_nonces, {});

  result.policy = FormatPolicy(directives);
  return result;
}

// Names are compared exactly; if neither directive is present the result is an empty string.
std::string WorkerPolicy(std::string_view base_policy) {
  std::vector<PolicyDirective> kept;
  for (PolicyDirective& directive : ParsePolicy(base_policy)) {
    if (directive.name == "default-src" || directive.name == "script-src")
      kept.push_back(std::move(directive));
  }
  return FormatPolicy(kept);
}

}  // namespace dovro
