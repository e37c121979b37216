#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace dovro {

// What the user asked for on the command line. The app itself takes no settings from it: the
// only options print something and exit, so a desktop launcher and a terminal start the same app.
enum class CommandLineAction { kRun, kHelp, kVersion };

// Reads the arguments that remain after the toolkit took its own (--display and the like);
// `args` excludes the program name. An unknown option or any other argument is an error whose
// message names it.
Result<CommandLineAction> ParseCommandLine(const std::vector<std::string_view>& args);

// The texts the three outcomes print; `program` is the name the user typed.
std::string HelpText(std::string_view program);
std::string VersionText();
std::string UsageErrorText(std::string_view program, std::string_view error);

// Exit status of a command-line mistake, as other command-line programs use it.
inline constexpr int kUsageExitStatus = 2;

}  // namespace dovro
