#pragma once

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>

namespace dovro {

// Overwrites a buffer that held a secret (the opened message on its way to the clipboard) before
// its memory goes back to the allocator, as the page wipes its keys.
// The whole buffer, not only its text: a moved-from or shortened string keeps old bytes there.
inline void WipeString(std::string& s) noexcept {
  s.resize(s.capacity());
  sodium_memzero(s.data(), s.size());
  s.clear();
}

// Every string inside a parsed argument object, keys aside. Through the containers themselves,
// whose walks cannot throw.
inline void WipeJsonStrings(nlohmann::json& j) noexcept {
  if (auto* text = j.get_ptr<nlohmann::json::string_t*>()) return WipeString(*text);
  if (auto* object = j.get_ptr<nlohmann::json::object_t*>()) {
    for (auto& member : *object) WipeJsonStrings(member.second);
  }
  if (auto* array = j.get_ptr<nlohmann::json::array_t*>()) {
    for (auto& item : *array) WipeJsonStrings(item);
  }
}

}  // namespace dovro
