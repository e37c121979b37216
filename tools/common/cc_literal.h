#pragma once

#include <cstdio>
#include <ostream>
#include <string_view>

namespace dovro_tools {

// Writes bytes as a C++ string literal, split over lines; for short strings (compilers need only
// accept 64 KiB in one literal: large data goes through cc_words.h). Every byte outside plain
// ASCII is a three-digit octal escape, so no escape can swallow the character after it.
inline void WriteCcLiteral(std::ostream& out, std::string_view bytes) {
  constexpr std::size_t kLine = 96;
  std::size_t column = 0;
  out << "\"";
  for (unsigned char c : bytes) {
    if (column >= kLine) {
      out << "\"\n\"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out << escape;
      column += 4;
    }
  }
  out << "\"";
}

}  // namespace dovro_tools
