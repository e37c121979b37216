#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace dovro::vault {

// URL-safe base64 without padding (RFC 4648, section 5); bytes are held in std::string.
std::string B64urlEncode(std::string_view bytes);

// Strict: every character in the alphabet, no padding, no white space, no final group of one
// character, zero spare bits. Fails with the same words as the app's decoder, positions counted
// in UTF-16 code units as there.
Result<std::string> B64urlDecode(std::string_view text);

}  // namespace dovro::vault
