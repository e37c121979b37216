#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The format's messages, word for word: written from the page's ui/engine/messages.json, which the
// engine reports from too, so the two cannot word a failure differently.
#include "core/vault_messages.h"  // IWYU pragma: export

namespace dovro::vault {

// `text` with each {name} in it replaced, left to right, by the next of `values`; a filled-in
// value is never searched for braces itself.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace dovro::vault
