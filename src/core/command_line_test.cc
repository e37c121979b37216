#include "core/command_line.h"

#include <gtest/gtest.h>

#include "core/app_identity.h"

namespace dovro {
namespace {

TEST(CommandLineTest, ActionsAndMistakes) {
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
    CommandLineAction action;
    std::string error;
  };
  const Case cases[] = {
      {{}, true, CommandLineAction::kRun, ""},
      {{"--help"}, true, CommandLineAction::kHelp, ""},
      {{"-h"}, true, CommandLineAction::kHelp, ""},
      {{"--version"}, true, CommandLineAction::kVersion, ""},
      {{"-V"}, true, CommandLineAction::kVersion, ""},
      {{"--version", "--help"}, true, CommandLineAction::kVersion, ""},
      {{"--bogus"}, false, {}, "unrecognized option '--bogus'"},
      {{"--help", "--bogus"}, false, {}, "unrecognized option '--bogus'"},
      {{"--help=yes"}, false, {}, "unrecognized option '--help=yes'"},
      {{"-x"}, false, {}, "unrecognized option '-x'"},
      {{"box.vault.json"}, false, {}, "unexpected argument 'box.vault.json'"},
      {{"-"}, false, {}, "unexpected argument '-'"},
  };
  for (const Case& c : cases) {
    Result<CommandLineAction> parsed = ParseCommandLine(c.args);
    ASSERT_EQ(parsed.ok(), c.ok) << (c.args.empty() ? "" : c.args.back());
    if (c.ok) {
      EXPECT_EQ(parsed.value(), c.action);
    } else {
      EXPECT_EQ(parsed.error().message, c.error);
    }
  }
}

TEST(CommandLineTest, TextsNameTheProgramAndVersion) {
  EXPECT_EQ(VersionText(), "DOVRO " + std::string(kVersion) + "\n");
  EXPECT_TRUE(HelpText("dovro").starts_with("Usage: dovro [OPTION]\n"));
  EXPECT_EQ(UsageErrorText("dovro", "unrecognized option '--x'"),
            "dovro: unrecognized option '--x'\nTry 'dovro --help' for more information.\n");
}

}  // namespace
}  // namespace dovro
