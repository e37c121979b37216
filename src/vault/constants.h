#pragma once

#include <cstdint>
#include <string_view>

#include "core/app_identity.h"

namespace dovro::vault {

// Fixed values of the vault format. Stored vaults depend on every one of them.
inline constexpr std::string_view kSchemaV1 = "VASKEL-VAULT-V1";
inline constexpr std::string_view kSchemaV2 = "VASKEL-VAULT-V2";
// Written into every new record: the app's version, as the page writes it too.
inline constexpr std::string_view kFormatVersion = kVersion;
inline constexpr std::string_view kKdfAlgorithm = "argon2id";
inline constexpr std::string_view kAeadAlgorithm = "XChaCha20-Poly1305";

inline constexpr std::uint64_t kDefaultOpslimit = 4;
inline constexpr std::uint64_t kDefaultMemlimit = 100663296;  // 96 MiB
inline constexpr std::uint64_t kMinOpslimit = 1;
inline constexpr std::uint64_t kMaxOpslimit = 10;
inline constexpr std::uint64_t kMinMemlimit = 8388608;    // 8 MiB
inline constexpr std::uint64_t kMaxMemlimit = 268435456;  // 256 MiB

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kNonceBytes = 24;
inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kTagBytes = 16;

inline constexpr std::size_t kMaxPlaintextBytes = 262144;    // 256 KiB
inline constexpr std::size_t kMaxCiphertextBytes = 1048576;  // 1 MiB

inline constexpr std::string_view kTextPrefixV1 = "ZMT-VAULT-V1.";
inline constexpr std::string_view kTextPrefixV2 = "ZMT-VAULT-V2.";
inline constexpr std::string_view kSheetBegin = "----- BEGIN VASKEL VAULT -----";
inline constexpr std::string_view kSheetEnd = "----- END VASKEL VAULT -----";

struct LockPreset {
  std::string_view key;
  std::uint64_t opslimit;
  std::uint64_t memlimit;
};

inline constexpr LockPreset kLockPresets[] = {
    {"quick", 1, 33554432},
    {"strong", 4, 100663296},
    {"vault", 6, 134217728},
};
inline constexpr std::string_view kDefaultPresetKey = "strong";

// The messages that opening gives after the derivation: the only ones that speak of the phrase.
inline constexpr std::string_view kWrongPhrase =
    "Could not decrypt: wrong phrase or tampered vault";
inline constexpr std::string_view kContentTampered =
    "Could not decrypt: vault content was tampered with";
inline constexpr std::string_view kNotUtf8Content =
    "Decrypted bytes are not valid UTF-8 (vault may be corrupted)";

}  // namespace dovro::vault
