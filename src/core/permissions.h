#pragma once

#include <string_view>

#include "core/result.h"

namespace dovro {

// Which page calls may reach native code. The app grants the page no permission of the platform's
// catalogue, so the decision needs nothing but the command's name: application commands (the
// handler's own names) run whoever calls them, a facility command ("<group>:<command>" of one of
// the platform's groups, e.g. "window:close" or "dialog:message") is refused, and any other name is
// not found. Ok when the call may go on to its handler; otherwise the exact refusal for the page.
// `handler_answers` tells whether the application's handler knows the name.
Status Authorize(std::string_view command, bool handler_answers);

}  // namespace dovro
