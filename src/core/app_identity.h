/*
 * Holds the product's name, version and identifiers as compile-time constants, so code that
 * includes them has nothing to load first.
 */
#pragma once

#include <string_view>

namespace dovro {

// Compiled-in identity; the shell reads no configuration.
inline constexpr std::string_view kProductName = "DOVRO";
inline constexpr std::string_view kVersion = "0.28.1";
// Joined by dots, the three numbers must equal kVersion: 0, 28 and 1 give 0.28.1.
inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 28;
inline constexpr int kVersionMicro = 1;
inline constexpr std::string_view kPackageName = "dovro";
inline constexpr std::string_view kIdentifier = "app.halvane.dovro";
inline constexpr std::string_view kDescription =
    "DOVRO \u2014 Halvane Encryption Vault. Offline encrypted envelopes.";

}  // namespace dovro
