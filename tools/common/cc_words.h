#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string_view>

namespace dovro_tools {

// Writes bytes as C++ source: an array of 64-bit words holding them in the machine's byte order
// (the last word padded with zeros) and a function returning them as a string_view. A string
// literal would compile fastest, but compilers need only accept 64 KiB in one (clang warns above
// that, and some refuse it); a list of single bytes takes clang and GCC tens of seconds and
// gigabytes of memory for the icon's megabytes; eight bytes a number compiles in a few seconds.
// The generated file must include <bit>, <cstdint> and <string_view>.
inline void WriteCcWords(std::ostream& out, std::string_view name, std::string_view bytes) {
  out << "alignas(8) const std::uint64_t " << name << "Words[] = {";
  const std::size_t words = bytes.size() / 8 + 1;  // at least one: no zero-length arrays
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t value = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      const std::size_t at = w * 8 + b;
      const auto byte = at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
      const std::size_t shift = std::endian::native == std::endian::little ? 8 * b : 8 * (7 - b);
      value |= static_cast<std::uint64_t>(byte) << shift;
    }
    char number[24];
    std::snprintf(number, sizeof number, "%s0x%llx", w % 12 == 0 ? "\n" : "",
                  static_cast<unsigned long long>(value));
    out << number << ",";
  }
  out << "\n};\n"
      << "static_assert(std::endian::native == std::endian::"
      << (std::endian::native == std::endian::little ? "little" : "big")
      << ", \"generated for the byte order of the machine that builds it\");\n"
      << "std::string_view " << name << "() {\n"
      << "  return {reinterpret_cast<const char*>(" << name << "Words), " << bytes.size()
      << "u};\n}\n";
}

}  // namespace dovro_tools
