#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace dovro {

// What a vault file's bytes must be to be read as vault text, whichever way the file comes in (the
// native open dialog, a drop on the window, `dovro FILE`, `dovro-cli`); the page's own file reader
// (ui/files/vault-file.js) decides the same. UTF-8, with or without a leading byte-order mark, or
// UTF-16 in either byte order when it starts with its byte-order mark; nothing is replaced. The
// text comes back as UTF-8 without the mark. Anything else fails with kNotUtf8 and the decoder's
// description.
Result<std::string> VaultFileText(std::string_view bytes);

}  // namespace dovro
