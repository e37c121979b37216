#pragma once

#include <string>

#include "core/result.h"
#include "vault/json.h"

// The structural tests of a record being opened and its associated data. The tests cost nothing,
// so they all run before the key derivation; each reports the first fault in a fixed order.
namespace dovro::vault {

// The version a record claims (1 or 2), after the tests that version's opening runs first:
// not an object, unknown schema, then the common and per-version structure.
Result<int> ValidateVault(const Json& record);

// The associated data of a record that passed ValidateVault (or that sealing just built): the
// UTF-8 canonical JSON of every member except the ciphertexts.
std::string BuildAadV2(const Json& record);
std::string BuildAadV1(const Json& record);

}  // namespace dovro::vault
