#pragma once

#include <string>
#include <string_view>

namespace dovro {

// Turns every "%XY" (two hex digits) into its byte; a "%" not followed by two hex digits stays
// as it is. The result is bytes, not necessarily UTF-8.
std::string PercentDecode(std::string_view text);

}  // namespace dovro
