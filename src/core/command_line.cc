#include "core/command_line.h"

#include "core/app_identity.h"

namespace dovro {

Result<CommandLineAction> ParseCommandLine(const std::vector<std::string_view>& args) {
  // The first argument decides; anything after it is a mistake the user should hear about
  // rather than have silently dropped.
  CommandLineAction action = CommandLineAction::kRun;
  for (std::string_view arg : args) {
    CommandLineAction wanted;
    if (arg == "--help" || arg == "-h") {
      wanted = CommandLineAction::kHelp;
    } else if (arg == "--version" || arg == "-V") {
      wanted = CommandLineAction::kVersion;
    } else if (arg.starts_with("-") && arg != "-") {
      return Error{"unrecognized option '" + std::string(arg) + "'"};
    } else {
      return Error{"unexpected argument '" + std::string(arg) + "'"};
    }
    if (action == CommandLineAction::kRun) action = wanted;
  }
  return action;
}

std::string HelpText(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name + " [OPTION]\n" + std::string(kDescription) +
         "\n\n"
         "Opens the DOVRO window: seal a short message behind a secret phrase, save the vault\n"
         "as a file, a recovery sheet or one line of text, and open it again with the phrase.\n"
         "Everything happens on this computer; nothing is sent anywhere.\n"
         "\n"
         "Options:\n"
         "  -h, --help          show this help and exit\n"
         "  -V, --version       show the version and exit\n"
         "      --display=NAME  the X display to open the window on\n";
}

std::string VersionText() { return std::string(kProductName) + " " + std::string(kVersion) + "\n"; }

std::string UsageErrorText(std::string_view program, std::string_view error) {
  const std::string name(program);
  return name + ": " + std::string(error) + "\nTry '" + name + " --help' for more information.\n";
}

}  // namespace dovro
