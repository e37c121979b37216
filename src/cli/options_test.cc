#include "cli/options.h"

#include <gtest/gtest.h>

namespace dovro::cli {
namespace {

TEST(OptionsTest, ReadsEachCommandsOptions) {
  auto seal = ParseCommandLine({"seal", "--mode=share", "--preset", "vault", "--sheet", "-o",
                                "out.txt", "--force", "--phrase-fd", "3", "msg.txt"});
  ASSERT_TRUE(seal) << seal.error().message;
  EXPECT_EQ(seal->command, Command::kSeal);
  EXPECT_EQ(seal->mode, "share");
  EXPECT_EQ(seal->preset, "vault");
  EXPECT_EQ(seal->form, OutputForm::kSheet);
  EXPECT_EQ(seal->output, "out.txt");
  EXPECT_TRUE(seal->force);
  EXPECT_EQ(seal->phrase_fd, 3);
  EXPECT_EQ(seal->input, "msg.txt");

  auto open = ParseCommandLine({"open", "--", "-odd-name"});
  ASSERT_TRUE(open);
  EXPECT_EQ(open->input, "-odd-name");
  EXPECT_TRUE(ParseCommandLine({"inspect", "--help"})->help);
  EXPECT_TRUE(ParseCommandLine({"--version"})->version);
  EXPECT_TRUE(ParseCommandLine({"-V"})->version);
  EXPECT_TRUE(ParseCommandLine({"seal", "-q", "-"})->quiet);

  // "help [COMMAND]" asks for the same help as "[COMMAND] --help".
  auto help = ParseCommandLine({"help"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
  EXPECT_EQ(help->command, Command::kNone);
  auto seal_help = ParseCommandLine({"help", "seal"});
  ASSERT_TRUE(seal_help);
  EXPECT_TRUE(seal_help->help);
  EXPECT_EQ(seal_help->command, Command::kSeal);
  // After a command, "help" is an operand: a file of that name.
  EXPECT_EQ(ParseCommandLine({"open", "help"})->input, "help");

  // "-o -" is standard output, and --force then changes nothing.
  auto dash = ParseCommandLine({"open", "-o", "-", "--force", "v.json"});
  ASSERT_TRUE(dash) << dash.error().message;
  EXPECT_FALSE(WritesFile(dash.value()));
  EXPECT_TRUE(WritesFile(ParseCommandLine({"open", "-o", "out.txt"}).value()));

  // verify-site takes any number of files and folders.
  auto verify = ParseCommandLine({"verify-site", "--key", "a2V5", "site", "chat.js", "--", "-f"});
  ASSERT_TRUE(verify) << verify.error().message;
  EXPECT_EQ(verify->key, "a2V5");
  EXPECT_EQ(verify->paths, (std::vector<std::string>{"site", "chat.js", "-f"}));
}

TEST(OptionsTest, UsageErrorsAreFoundBeforeAnythingRuns) {
  const std::pair<std::vector<std::string>, std::string_view> cases[] = {
      {{}, "no command given (seal, open, inspect, generate, verify-site)"},
      {{"lock"}, "unknown command 'lock'"},
      {{"seal", "--mode", "both"}, "--mode takes self or share"},
      {{"seal", "--preset", "max"}, "unknown preset 'max' (quick, strong or vault)"},
      {{"seal", "--opslimit", "1.5"}, "--opslimit takes a whole number"},
      {{"open", "--preset", "quick"}, "'--preset' is not an option of open"},
      {{"--text"}, "'--text' belongs after a command"},
      {{"seal", "--phrase", "secret"},
       "unknown option '--phrase': the phrase is never taken from the command line; use "
       "--phrase-file FILE or --phrase-fd N, or leave both out to be asked on the terminal"},
      {{"open", "--phrase=secret"},
       "unknown option '--phrase': the phrase is never taken from the command line; use "
       "--phrase-file FILE or --phrase-fd N, or leave both out to be asked on the terminal"},
      {{"seal", "--phrases"}, "unknown option '--phrases'"},
      {{"open", "-o"}, "'--output' needs a value"},
      {{"open", "--force"}, "--force only goes with --output"},
      {{"open", "--phrase-file", "a", "--phrase-fd", "3"},
       "give either --phrase-file or --phrase-fd"},
      {{"open", "a", "b"}, "too many arguments"},
      {{"generate", "x"}, "too many arguments"},
      {{"help", "seal", "open"}, "help takes at most one command"},
      {{"help", "unseal"}, "unknown command 'unseal'"},
      {{"open", "-q"}, "'--quiet' is not an option of open"},
      {{"seal", "--text=yes"}, "'--text' takes no value"},
      {{"open", "--phrase-fd", "0"}, "standard input cannot carry both the phrase and the vault"},
      {{"seal", "--phrase-fd=0", "-"},
       "standard input cannot carry both the phrase and the message"},
      {{"verify-site"}, "verify-site needs the saved files of the site, or its folder"},
      {{"open", "--key", "k"}, "'--key' is not an option of open"},
      {{"verify-site", "-o", "x", "site"}, "'--output' is not an option of verify-site"},
  };
  for (const auto& [args, message] : cases) {
    const auto parsed = ParseCommandLine(args);
    ASSERT_FALSE(parsed) << message;
    EXPECT_EQ(parsed.error().message, message);
  }
}

}  // namespace
}  // namespace dovro::cli
