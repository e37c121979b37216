#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace dovro {

// What the user asked for on the command line. The app takes no settings from it: the options
// print something and exit, and the one argument names a vault to show in the Open panel, which
// is how a file manager hands DOVRO a double-clicked file.
enum class CommandLineAction { kRun, kHelp, kVersion };

struct CommandLine {
  CommandLineAction action = CommandLineAction::kRun;
  std::optional<std::string> file;  // as given, relative to the working folder
};

// Reads the arguments that remain after the toolkit took its own (--display and the like);
// `args` excludes the program name. An unknown option, a second file or "-" (the app reads no
// standard input) is an error whose message names it. "--" ends the options, so a file whose
// name starts with "-" can be named too.
Result<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args);

// The texts the three outcomes print; `program` is the name the user typed.
std::string HelpText(std::string_view program);
std::string VersionText();
std::string UsageErrorText(std::string_view program, std::string_view error);

// The one line printed when the window cannot be shown for want of a display; `display` is the
// display's name, empty when none was given.
std::string NoDisplayText(std::string_view program, std::string_view display);

// Exit status of a command-line mistake, as other command-line programs use it.
inline constexpr int kUsageExitStatus = 2;
// Exit status when the app cannot start (no display).
inline constexpr int kCannotStartExitStatus = 1;

}  // namespace dovro
