#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

namespace dovro {

// Expands one whole Brotli stream that must come out at exactly raw_size bytes.
Result<std::string> BrotliDecompress(std::string_view stream, std::size_t raw_size);

}  // namespace dovro
