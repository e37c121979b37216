#include "core/permissions.h"

#include <algorithm>
#include <array>
#include <string>

namespace dovro {
namespace {

// The platform's facility groups: a name addressed to one of them is a facility command.
constexpr std::array<std::string_view, 12> kFacilityGroups = {
    "clipboard", "dialog", "core",      "app",  "event",   "image",
    "menu",      "path",   "resources", "tray", "webview", "window"};

bool IsFacilityCommand(std::string_view command) {
  const auto colon = command.find(':');
  if (colon == std::string_view::npos) return false;
  return std::ranges::find(kFacilityGroups, command.substr(0, colon)) != kFacilityGroups.end();
}

}  // namespace

Status Authorize(std::string_view command, bool handler_answers) {
  // With nothing granted, no facility command is allowed for any window, web view or origin.
  if (IsFacilityCommand(command)) {
    return Error{"Command " + std::string(command) + " not allowed by ACL"};
  }
  // Application commands sit outside the permission set: only the handler decides.
  if (handler_answers) return Ok();
  return Error{"Command " + std::string(command) + " not found"};
}

}  // namespace dovro
