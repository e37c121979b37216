#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// The vault library's failures in the tool's own words. The library keeps the texts of the vault
// format, some of which speak of the window ("Paste a vault first") or of the decoder's
// internals; here those become words about files and standard input. Every other failure keeps
// its text.
namespace dovro::cli {

// A failure of reading a vault's text form (any of the three) from `input`.
std::string WordedInputFailure(const Error& error, std::string_view input);

// A failure of opening a vault, before or after the phrase.
std::string WordedOpeningFailure(const Error& error);

// A failure of opening that the phrase decided (wrong phrase, tampered, garbled message): exit
// status 1 rather than 2.
bool NotOpened(const Error& error);

}  // namespace dovro::cli
