#pragma once

#include <string>

#include "cli/options.h"

namespace dovro::cli {

// The help of the tool (kNone) or of one command, for standard output.
std::string HelpText(Command command);
std::string VersionText();

}  // namespace dovro::cli
