#include "cli/options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "cli/descriptor_names.h"
#include "vault/constants.h"

namespace dovro::cli {
namespace {

// One accepted option under its long name; short forms are expanded before the lookup. An empty
// command list also admits the option before any command is given.
struct Flag {
  std::string_view name;
  bool takes_value;
  std::vector<Command> commands;  // empty: every command
};

const std::vector<Flag>& Flags() {
  using C = Command;
  static const std::vector<Flag> flags = {
      {"--help", false, {}},
      {"--version", false, {}},
      {"--output", true, {C::kSeal, C::kOpen}},
      {"--force", false, {C::kSeal, C::kOpen}},
      {"--phrase-file", true, {C::kSeal, C::kOpen}},
      {"--phrase-fd", true, {C::kSeal, C::kOpen}},
      {"--mode", true, {C::kSeal}},
      {"--preset", true, {C::kSeal}},
      {"--opslimit", true, {C::kSeal}},
      {"--memlimit", true, {C::kSeal}},
      {"--text", false, {C::kSeal}},
      {"--sheet", false, {C::kSeal}},
      {"--allow-weak", false, {C::kSeal}},
      {"--quiet", false, {C::kSeal}},
      {"--key", true, {C::kVerifySite}},
  };
  return flags;
}

// Accepts decimal digits only: from_chars takes no leading space or plus sign, and no minus for an
// unsigned type. A number too large for 64 bits comes back as an error, so it yields nullopt
// rather than a wrapped value.
std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text: "1.5" reads as 1 and stops at the dot, short of the end.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

Error Usage(std::string message) { return Error{std::move(message)}; }

// The match is exact and case-sensitive. It reads the same table as PresetKeys, so the accepted
// keys and those named in the error agree.
bool IsPresetKey(std::string_view key) {
  return std::ranges::any_of(vault::kLockPresets,
                             [key](const vault::LockPreset& p) { return p.key == key; });
}

// "quick, strong or vault": the presets' keys as a sentence lists them.
std::string PresetKeys() {
  std::string list;
  const std::size_t count = std::size(vault::kLockPresets);
  for (std::size_t i = 0; i < count; ++i) {
    // With three keys, i = 1 adds ", " and i = 2 adds " or ", since 2 + 1 equals the count.
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += vault::kLockPresets[i].key;
  }
  return list;
}

Status Apply(Options& o, std::string_view name, const std::string& value) {
  if (name == "--help") {
    o.help = true;
  } else if (name == "--version") {
    o.version = true;
  } else if (name == "--output") {
    o.output = value;
  } else if (name == "--force") {
    o.force = true;
  } else if (name == "--phrase-file") {
    o.phrase_file = value;
  } else if (name == "--phrase-fd") {
    const auto fd = WholeNumber(value);
    if (!fd || *fd > 1'000'000) return Usage("--phrase-fd takes a file descriptor number");
    o.phrase_fd = static_cast<int>(*fd);
  } else if (name == "--mode") {
    if (value != "self" && value != "share") return Usage("--mode takes self or share");
    o.mode = value;
  } else if (name == "--preset") {
    if (!IsPresetKey(value)) return Usage("unknown preset '" + value + "' (" + PresetKeys() + ")");
    o.preset = value;
  } else if (name == "--opslimit" || name == "--memlimit") {
    const auto n = WholeNumber(value);
    if (!n) return Usage(std::string(name) + " takes a whole number");
    (name == "--opslimit" ? o.opslimit : o.memlimit) = *n;
  } else if (name == "--text") {
    o.form = OutputForm::kText;
  } else if (name == "--sheet") {
    o.form = OutputForm::kSheet;
  } else if (name == "--allow-weak") {
    o.allow_weak = true;
  } else if (name == "--quiet") {
    o.quiet = true;
  } else if (name == "--key") {
    o.key = value;
  }
  return Ok();
}

}  // namespace

const char* CommandName(Command command) {
  switch (command) {
    case Command::kSeal:
      return "seal";
    case Command::kOpen:
      return "open";
    case Command::kInspect:
      return "inspect";
    case Command::kGenerate:
      return "generate";
    case Command::kVerifySite:
      return "verify-site";
    case Command::kNone:
      break;
  }
  return "";
}

Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> operands;
  bool options_ended = false;
  // "help [COMMAND]" shows what "[COMMAND] --help" shows.
  bool help_word = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      if (o.command == Command::kNone && !options_ended && !help_word && arg == "help") {
        help_word = o.help = true;
        continue;
      }
      if (o.command == Command::kNone && !options_ended) {
        for (const Command c : kCommands) {
          if (arg == CommandName(c)) o.command = c;
        }
        if (o.command == Command::kNone) return Usage("unknown command '" + arg + "'");
        continue;
      }
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-h") arg = "--help";
    if (arg == "-V") arg = "--version";
    if (arg == "-q") arg = "--quiet";
    if (arg == "-o") arg = "--output";
    std::optional<std::string> inline_value;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
      inline_value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : Flags()) {
      if (f.name == arg) flag = &f;
    }
    if (flag == nullptr && (arg == "--phrase" || arg == "--password")) {
      // Where the phrase would show in the process list and the shell history.
      return Usage("unknown option '" + arg +
                   "': the phrase is never taken from the command line; use --phrase-file FILE "
                   "or --phrase-fd N, or leave both out to be asked on the terminal");
    }
    if (flag == nullptr) return Usage("unknown option '" + arg + "'");
    if (!flag->commands.empty()) {
      bool allowed = false;
      for (const Command c : flag->commands) allowed = allowed || c == o.command;
      if (!allowed) {
        return Usage(o.command == Command::kNone
                         ? "'" + arg + "' belongs after a command"
                         : "'" + arg + "' is not an option of " + CommandName(o.command));
      }
    }
    std::string value;
    if (flag->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Usage("'" + arg + "' needs a value");
      }
    } else if (inline_value) {
      return Usage("'" + arg + "' takes no value");
    }
    if (Status applied = Apply(o, arg, value); !applied) return applied.error();
  }
  if (help_word && !operands.empty()) return Usage("help takes at most one command");
  if (o.help || o.version) return o;
  if (o.command == Command::kNone) {
    return Usage("no command given (seal, open, inspect, generate, verify-site)");
  }
  if (o.command == Command::kVerifySite) {
    if (operands.empty()) {
      return Usage("verify-site needs the saved files of the site, or its folder");
    }
    o.paths = operands;
    return o;
  }
  const std::size_t max_operands = o.command == Command::kGenerate ? 0 : 1;
  if (operands.size() > max_operands) return Usage("too many arguments");
  if (!operands.empty()) o.input = operands.front();
  if (o.phrase_file && o.phrase_fd) return Usage("give either --phrase-file or --phrase-fd");
  if (o.force && !o.output) return Usage("--force only goes with --output");
  if (o.phrase_fd == 0 && (!o.input || *o.input == "-")) {
    return Usage("standard input cannot carry both the phrase and the " +
                 std::string(o.command == Command::kSeal ? "message" : "vault"));
  }
  return o;
}

std::optional<int> OutputDescriptor(const Options& o) {
  if (!o.output || *o.output == "-") return STDOUT_FILENO;
  return DescriptorNamed(*o.output, static_cast<long>(::getpid()));
}

}  // namespace dovro::cli
