#include "core/brotli.h"

#include <brotli/decode.h>

namespace dovro {

Result<std::string> BrotliDecompress(std::string_view stream, std::size_t raw_size) {
  // One byte of room beyond the stored size tells a stream that is longer than recorded apart
  // from one that fits exactly.
  std::string out(raw_size + 1, '\0');
  std::size_t out_size = out.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()),
                              &out_size, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    return Error{"corrupt or truncated Brotli stream"};
  }
  if (out_size != raw_size) {
    // Appended piecewise: GCC 12 warns falsely (-Wrestrict) about a chain of operator+ here.
    std::string message = "Brotli stream expands to ";
    message += std::to_string(out_size);
    message += " bytes, expected ";
    message += std::to_string(raw_size);
    return Error{std::move(message)};
  }
  out.resize(out_size);
  return out;
}

}  // namespace dovro
