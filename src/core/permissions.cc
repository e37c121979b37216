/*
 * Decides whether a page's command may go on to its handler. The text before the first colon is
 * looked up in a fixed catalogue: without a match the command belongs to the application and only
 * the handler's answer counts, and with one the caller's grants decide. Grants are filtered by
 * scope and then compared as whole strings, so no patterns are expanded.
 */
#include "core/permissions.h"

#include <algorithm>

namespace dovro {
namespace {

using std::string_view;

// Built on first use and kept until the program ends, so the pointers from `GroupOf` and the span
// given to callers stay valid.
const std::vector<FacilityGroup>& Catalogue() {
  static const std::vector<FacilityGroup> groups = {
      {"clipboard",
       {"read_text", "write_text", "read_image", "write_image", "write_html", "clear"},
       {}},
      {"dialog",
       {"open", "save", "message", "ask", "confirm"},
       {"open", "save", "message", "ask", "confirm"}},
      {"core", {}, {}},  // only the overall default set
      {"app",
       {"version", "name", "identifier", "show", "hide", "set_theme", "default_window_icon"},
       {"version", "name", "identifier"}},
      {"event",
       {"listen", "unlisten", "emit", "emit_to"},
       {"listen", "unlisten", "emit", "emit_to"}},
      {"image",
       {"new", "from_bytes", "from_path", "rgba", "size"},
       {"new", "from_bytes", "rgba", "size"}},
      {"menu",
       {"new", "append", "prepend", "insert", "remove", "items", "popup", "set_as_app_menu",
        "set_as_window_menu"},
       {"new", "append", "prepend", "insert", "remove", "items", "popup"}},
      {"path",
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
        "is_absolute"},
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
        "is_absolute"}},
      {"resources", {"close"}, {"close"}},
      {"tray", {"new", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible"}, {}},
      {"webview",
       {"create_webview", "webview_close", "set_webview_size", "set_webview_position",
        "set_webview_focus", "set_webview_zoom", "print", "reparent"},
       {}},
      {"window",
       {"create",         "close",      "destroy",        "minimize",     "maximize",
        "unmaximize",     "set_size",   "set_min_size",   "set_position", "set_title",
        "set_fullscreen", "set_focus",  "show",           "hide",         "center",
        "start_dragging", "inner_size", "outer_position", "title",        "is_visible"},
       {"inner_size", "outer_position", "title", "is_visible"}},
  };
  return groups;
}

// Null both for a name without a colon and for an unknown prefix: "nosuch:thing" is treated as an
// application command.
const FacilityGroup* GroupOf(string_view command) {
  const auto colon = command.find(':');
  if (colon == string_view::npos) return nullptr;
  const string_view group = command.substr(0, colon);
  for (const auto& g : Catalogue()) {
    if (g.name == group) return &g;
  }
  return nullptr;
}

bool Contains(const std::vector<string_view>& v, string_view x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// All three fields must match, and an empty one matches any caller.
bool InScope(const Grant& g, const Caller& c) {
  return (g.window.empty() || g.window == c.window) &&
         (g.webview.empty() || g.webview == c.webview) &&
         (g.origin.empty() || g.origin == c.origin);
}

}  // namespace

std::span<const FacilityGroup> PermissionCatalogue() { return Catalogue(); }

// This is the default for `Authorize`, so without explicit grants every catalogued group's
// commands are refused.
std::span<const Grant> GrantedPermissions() { return {}; }

Status Authorize(string_view command, const Caller& caller, bool handler_answers,
                 std::span<const Grant> granted) {
  const FacilityGroup* group = GroupOf(command);
  if (!group) {
    // Application commands sit outside the permission set: only the handler decides.
    if (handler_answers) return Ok();
    return Error{"Command " + std::string(command) + " not found"};
  }
  const std::string g(group->name);
  // Skips the group and its colon: for "window:close" that is 6 + 1 characters, leaving "close".
  const string_view cmd = command.substr(group->name.size() + 1);
  const bool known = Contains(group->commands, cmd);
  // Requiring `known` as well means a default set cannot admit a command that its group does not
  // list.
  const bool by_default = known && Contains(group->default_set, cmd);
  // "core:default" does not reach clipboard and dialog; these need a grant of their own.
  const bool core_group = g != "clipboard" && g != "dialog";
  bool allowed = false, denied = false;
  // The loop has no early exit, because a deny may follow the allow it overrides; the order of
  // grants makes no difference.
  for (const Grant& grant : granted) {
    if (!InScope(grant, caller)) continue;
    const std::string& p = grant.permission;
    if (known && p == g + ":deny-" + std::string(cmd)) denied = true;
    if ((known && p == g + ":allow-" + std::string(cmd)) || (by_default && p == g + ":default") ||
        (by_default && core_group && p == "core:default")) {
      allowed = true;
    }
  }
  if (allowed && !denied) return Ok();
  // A command the group does not list gets this same text, whatever is granted.
  return Error{"Command " + std::string(command) + " not allowed by ACL"};
}

}  // namespace dovro
