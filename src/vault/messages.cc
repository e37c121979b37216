#include "vault/messages.h"

namespace dovro::vault {

std::string Filled(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  const std::string_view* next = values.begin();
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos || next == values.end()) break;
    out.append(text.substr(0, open)).append(*next++);
    text.remove_prefix(close + 1);
  }
  out.append(text);
  return out;
}

}  // namespace dovro::vault
