#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "vault/json.h"

namespace dovro::vault {

// What sealing takes. Costs of 0 mean the defaults (4 passes, 96 MiB). The byte fields and the
// time are drawn and read by sealing itself unless given: giving them is for reproducing known
// vaults in tests, never for real vaults. A given field is used as it is and then tested.
struct SealRequest {
  std::string_view plaintext;  // UTF-8
  std::string_view phrase;     // UTF-8, exactly as typed
  std::string_view mode;       // "self" or "share"
  std::uint64_t opslimit = 0;
  std::uint64_t memlimit = 0;
  std::optional<std::string> salt, wrap_nonce, content_nonce, vault_key, nonce;
  std::optional<std::string> created_at;
};

// A new version 2 record, members in the written order. Fails with the app's words, in its order.
Result<Json> SealVault(SealRequest request);

// Version 1, which only the app's self-test seals; here to make version 1 vectors in tests.
Result<Json> SealVaultV1(SealRequest request);

// The current UTC time as YYYY-MM-DDTHH:mm:ss.sssZ.
std::string CurrentTimeStamp();

}  // namespace dovro::vault
