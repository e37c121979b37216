/*
 * Reads the arguments into one action and at most one file, and builds the texts for help, version
 * and errors. The parser walks the whole list even after an option has settled the action, so a
 * later mistake turns the result into an error. The text functions only return strings; printing
 * them and exiting is left to the caller.
 */
#include "core/command_line.h"

#include "core/app_identity.h"

namespace dovro {

Result<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args) {
  // The first option decides; anything wrong after it is a mistake the user should hear about
  // rather than have silently dropped.
  CommandLine line;
  // Only the first "--" is consumed. In "-- --" the second one is taken as the file name.
  bool options_ended = false;
  bool chosen = false;
  for (std::string_view arg : args) {
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    // A lone "-" is kept out of the options so that it is reported below as an unexpected
    // argument.
    const bool option = !options_ended && arg.starts_with("-") && arg != "-";
    if (option) {
      CommandLineAction wanted;
      if (arg == "--help" || arg == "-h") {
        wanted = CommandLineAction::kHelp;
      } else if (arg == "--version" || arg == "-V") {
        wanted = CommandLineAction::kVersion;
      } else {
        // Options are compared whole, so "--help=yes" and joined short options such as "-hV" end
        // here.
        return Error{"unrecognized option '" + std::string(arg) + "'"};
      }
      if (!chosen) line.action = wanted;
      chosen = true;
      continue;
    }
    // These hold after "--" as well: it lets a name start with "-", but neither "-" alone nor an
    // empty name becomes a file.
    if (arg == "-" || arg.empty() || line.file) {
      return Error{"unexpected argument '" + std::string(arg) + "'"};
    }
    line.file = std::string(arg);
  }
  return line;
}

std::string HelpText(std::string_view program) {
  const std::string name(program);
  // --display is listed although ParseCommandLine would reject it, because the toolkit removes it
  // from the arguments first.
  return "Usage: " + name + " [OPTION] [FILE]\n" + std::string(kDescription) +
         "\n\n"
         "Opens the DOVRO window: seal a short message behind a secret phrase, save the vault\n"
         "as a file, a recovery sheet or one line of text, and open it again with the phrase.\n"
         "With FILE (a .vault.json file or a recovery sheet), the window starts in the Open\n"
         "panel with that vault loaded, ready for its phrase.\n"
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

std::string NoDisplayText(std::string_view program, std::string_view display) {
  std::string text(program);
  text += ": cannot open the display ";
  if (display.empty()) {
    text += "(none is named by DISPLAY)";
  } else {
    text += display;
  }
  text += ": is a graphical session running?\n";
  return text;
}

}  // namespace dovro
