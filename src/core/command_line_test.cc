/*
 * Runs ParseCommandLine over a table of argument lists, comparing action, file and the full error
 * message, then pins the texts built for the user. A new option or argument rule needs a row in
 * the table.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app_identity.h"

namespace dovro {
namespace {

TEST(CommandLineTest, ActionsFilesAndMistakes) {
  struct Case {
    std::vector<std::string_view> args;
    CommandLineAction action;
    std::optional<std::string> file;
    std::string error;  // empty when the line is accepted
  };
  const auto kRun = CommandLineAction::kRun;
  // The pairs pin down order: with "--version --help" the first option wins, a file before
  // "--help" is kept beside the action, and "--bogus" after "--help" is still an error.
  const Case cases[] = {
      {{}, kRun, {}, ""},
      {{"--help"}, CommandLineAction::kHelp, {}, ""},
      {{"-h"}, CommandLineAction::kHelp, {}, ""},
      {{"--version"}, CommandLineAction::kVersion, {}, ""},
      {{"-V"}, CommandLineAction::kVersion, {}, ""},
      {{"--version", "--help"}, CommandLineAction::kVersion, {}, ""},
      {{"box.vault.json"}, kRun, "box.vault.json", ""},
      {{"/tmp/a b/sheet.txt"}, kRun, "/tmp/a b/sheet.txt", ""},
      {{"--", "-odd.vault.json"}, kRun, "-odd.vault.json", ""},
      {{"--", "--help"}, kRun, "--help", ""},
      {{"box.vault.json", "--help"}, CommandLineAction::kHelp, "box.vault.json", ""},
      {{"--bogus"}, kRun, {}, "unrecognized option '--bogus'"},
      {{"--help", "--bogus"}, kRun, {}, "unrecognized option '--bogus'"},
      {{"--help=yes"}, kRun, {}, "unrecognized option '--help=yes'"},
      {{"-x"}, kRun, {}, "unrecognized option '-x'"},
      {{"a.vault.json", "b.vault.json"}, kRun, {}, "unexpected argument 'b.vault.json'"},
      {{"-"}, kRun, {}, "unexpected argument '-'"},
      {{""}, kRun, {}, "unexpected argument ''"},
  };
  for (const Case& c : cases) {
    Result<CommandLine> parsed = ParseCommandLine(c.args);
    // Labels a failure with the last argument of its row; the empty list is handled apart because
    // back() needs an element.
    const std::string shown = c.args.empty() ? "" : std::string(c.args.back());
    ASSERT_EQ(parsed.ok(), c.error.empty()) << shown;
    if (parsed) {
      EXPECT_EQ(parsed->action, c.action) << shown;
      // An empty optional in the table demands that no file was set, which differs from a file
      // with an empty name.
      EXPECT_EQ(parsed->file, c.file) << shown;
    } else {
      EXPECT_EQ(parsed.error().message, c.error) << shown;
    }
  }
}

TEST(CommandLineTest, TextsNameTheProgramAndVersion) {
  // The version comes from the constant, so raising it leaves this test alone, while the product
  // name is spelled out and must match.
  EXPECT_EQ(VersionText(), "DOVRO " + std::string(kVersion) + "\n");
  // Only the usage line is fixed here; the description and option list may change freely.
  EXPECT_TRUE(HelpText("dovro").starts_with("Usage: dovro [OPTION] [FILE]\n"));
  EXPECT_EQ(NoDisplayText("dovro", ":7"),
            "dovro: cannot open the display :7: is a graphical session running?\n");
  EXPECT_EQ(NoDisplayText("dovro", ""),
            "dovro: cannot open the display (none is named by DISPLAY): is a graphical session "
            "running?\n");
  EXPECT_EQ(UsageErrorText("dovro", "unrecognized option '--x'"),
            "dovro: unrecognized option '--x'\nTry 'dovro --help' for more information.\n");
}

}  // namespace
}  // namespace dovro
