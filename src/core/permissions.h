#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace dovro {

// One facility of the platform and the page commands it offers. Facility commands are
// addressed as "<group>:<command>", e.g. "window:close" or "clipboard:read_text".
struct FacilityGroup {
  std::string_view name;
  std::vector<std::string_view> commands;
  std::vector<std::string_view> default_set;  // commands a grant of "<group>:default" allows
};

// The platform's compiled-in permission catalogue. A grant would name "<group>:default",
// "<group>:allow-<command>" or "<group>:deny-<command>"; "core:default" stands for the
// default sets of the core's own groups.
std::span<const FacilityGroup> PermissionCatalogue();

// One granted permission, scoped to a window label, a web view label or a page origin
// (an empty scope matches any).
struct Grant {
  std::string permission;
  std::string window;
  std::string webview;
  std::string origin;
};

// The application grants nothing.
std::span<const Grant> GrantedPermissions();

// Who is calling.
struct Caller {
  std::string window;
  std::string webview;
  std::string origin;
};

// Ok when the call may go on to its handler; otherwise the exact refusal for the page.
// `handler_answers` tells whether the application's handler knows the name.
Status Authorize(std::string_view command, const Caller& caller, bool handler_answers,
                 std::span<const Grant> granted = GrantedPermissions());

}  // namespace dovro
