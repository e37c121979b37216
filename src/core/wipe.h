#pragma once

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>

namespace dovro {

// Overwrites a buffer that held a secret (the opened message on its way to the clipboard) before
// its memory goes back to the allocator, as the page wipes its keys.
// The whole buffer, not only its text: a moved-from or shortened string keeps old bytes there.
inline void WipeString(std::string& s) {
  s.resize(s.capacity());
  sodium_memzero(s.data(), s.size());
  s.clear();
}

// Every string inside a parsed argument object, keys aside.
inline void WipeJsonStrings(nlohmann::json& j) {
  if (j.is_string()) return WipeString(j.get_ref<std::string&>());
  if (j.is_structured()) {
    for (auto& member : j) WipeJsonStrings(member);
  }
}

}  // namespace dovro
