/*
 * Pins down the exact refusal texts and the grant rules of `Authorize`. The `Refusal` helper turns
 * a status into an optional message, so one comparison covers both outcomes. The first tests use
 * the built-in empty grant list, and the last passes its own grants to exercise scopes and denies.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace dovro {
namespace {

// The refusal text, or nothing when the call may go on.
std::optional<std::string> Refusal(std::string_view command, const Caller& caller, bool answers,
                                   std::span<const Grant> granted = GrantedPermissions()) {
  Status permitted = Authorize(command, caller, answers, granted);
  if (permitted) return std::nullopt;
  return permitted.error().message;
}

// The window label matters to the scoped grant in the last test; with no grants the caller changes
// nothing.
const Caller kMain{"main", "main", "dovro://localhost"};

TEST(Permissions, EmptyGrantSetLetsOnlyApplicationCommandsThrough) {
  struct Case {
    std::string name;
    bool answers;
    std::optional<std::string> refusal;
  };
  // `answers` decides the outcome only for names outside the catalogue. "nosuch:thing" has an
  // unknown prefix and so reads "not found", while "window:no_such_command" has a known one and is
  // refused by the ACL.
  const Case cases[] = {
      {"save_vault_file", true, {}},
      {"pick_vault_file", true, {}},
      {"copy_to_clipboard", true, {}},
      {"set_unkept_vault", true, {}},
      {"save_vault_files", false, "Command save_vault_files not found"},
      {"Save_Vault_File", false, "Command Save_Vault_File not found"},
      {"", false, "Command  not found"},
      {"nosuch:thing", false, "Command nosuch:thing not found"},
      {"window:close", false, "Command window:close not allowed by ACL"},
      {"window:set_size", false, "Command window:set_size not allowed by ACL"},
      {"window:set_position", false, "Command window:set_position not allowed by ACL"},
      {"dialog:message", false, "Command dialog:message not allowed by ACL"},
      {"dialog:confirm", false, "Command dialog:confirm not allowed by ACL"},
      {"clipboard:read_text", false, "Command clipboard:read_text not allowed by ACL"},
      {"clipboard:write_text", false, "Command clipboard:write_text not allowed by ACL"},
      {"event:listen", false, "Command event:listen not allowed by ACL"},
      {"webview:print", false, "Command webview:print not allowed by ACL"},
      {"window:no_such_command", false, "Command window:no_such_command not allowed by ACL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refusal(c.name, kMain, c.answers), c.refusal) << c.name;
    // Application commands do not look at who calls.
    if (!c.refusal) {
      EXPECT_EQ(Refusal(c.name, Caller{"other", "other", "x://y"}, true), std::nullopt);
    }
  }
}

TEST(Permissions, CatalogueHasTheTwelveGroups) {
  std::set<std::string_view> names;
  for (const auto& g : PermissionCatalogue()) names.insert(g.name);
  // Compared as sets, so the order of the catalogue is free, but adding or renaming a group means
  // changing this list.
  EXPECT_EQ(names,
            (std::set<std::string_view>{"clipboard", "dialog", "core", "app", "event", "image",
                                        "menu", "path", "resources", "tray", "webview", "window"}));
  EXPECT_TRUE(GrantedPermissions().empty());
}

TEST(Permissions, AGrantWouldBeScopedAndADenyWouldWin) {
  // Scoped to the window "main" only; the empty web view and origin match any caller.
  const Grant allow{"window:allow-close", "main", "", ""};
  const Grant deny{"window:deny-close", "", "", ""};
  // The handler flag is false and the call still passes: for a catalogued group the grants alone
  // decide.
  EXPECT_EQ(Refusal("window:close", kMain, false, std::span(&allow, 1)), std::nullopt);
  // Same grant, but the window "other" is out of its scope, so some refusal must come back.
  EXPECT_TRUE(Refusal("window:close", Caller{"other", "other", ""}, false, std::span(&allow, 1)));
  const Grant both[] = {allow, deny};
  // The allow comes first and would be enough alone, so this fails if the search stops at the
  // first match.
  EXPECT_EQ(Refusal("window:close", kMain, false, both), "Command window:close not allowed by ACL");
}

}  // namespace
}  // namespace dovro
