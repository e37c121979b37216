#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace dovro {

// Where and how a byte string stops being UTF-8. `length` is the size of the maximal invalid
// subpart (1 to 3 bytes); it is empty when the input ends inside an otherwise valid sequence.
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> length;

  std::string Describe() const;
  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// Strict check: nothing is replaced, a leading byte-order mark is ordinary text.
Result<Success, Utf8Error> CheckUtf8(std::string_view bytes);

// Text for display: every maximal invalid subpart becomes one U+FFFD.
std::string Utf8Lossy(std::string_view bytes);

// Appends the UTF-8 encoding of `code_point` (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t code_point);

}  // namespace dovro
