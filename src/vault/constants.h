#pragma once

#include <string_view>

#include "core/app_identity.h"
// The fixed values of the vault format (schemas, algorithms, limits, prefixes, sheet markers, lock
// presets), written from ui/engine/format.json: the page reads the same file, so the two cannot
// drift apart. Stored vaults depend on every one of them.
#include "core/vault_format.h"
#include "core/vault_messages.h"

namespace dovro::vault {

// Written into every new record: the app's version, as the page writes it too.
inline constexpr std::string_view kFormatVersion = kVersion;

// The messages that opening gives after the derivation: the only ones that speak of the phrase.
inline constexpr std::string_view kWrongPhrase = messages::kWrongPhrase;
inline constexpr std::string_view kContentTampered = messages::kTampered;
inline constexpr std::string_view kNotUtf8Content = messages::kNotUtf8Message;

}  // namespace dovro::vault
