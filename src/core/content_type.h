#pragma once

#include <string_view>

namespace dovro {

// The media type a page file is served with, from its name's extension.
std::string_view ContentTypeFor(std::string_view name);

}  // namespace dovro
