#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "vault/crypto.h"
#include "vault/json.h"

namespace dovro::vault {

// Opens a record of either version with the phrase (UTF-8, exactly as typed). Every test that
// costs nothing runs before the derivation; the failures carry the app's words, in its order.
// The message comes back in a buffer that wipes itself.
Result<SecretText> OpenVault(const Json& record, std::string_view phrase);

// The same tests and decoding, stopping before the derivation: what a vault demands, known
// without a phrase. Fails exactly as OpenVault would before deriving (with a non-empty phrase).
Status CheckBeforeDerivation(const Json& record);

}  // namespace dovro::vault
