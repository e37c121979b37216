#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "vault/constants.h"

// The command line of dovro-cli, read into one plain record. Reading never touches a file or
// the terminal, so every usage error is found before anything happens.
namespace dovro::cli {

enum class Command { kNone, kSeal, kOpen, kInspect, kGenerate, kVerifySite };
enum class OutputForm { kFile, kText, kSheet };

struct Options {
  Command command = Command::kNone;
  bool help = false;
  bool version = false;
  std::optional<std::string> input;   // a path; absent or "-" is standard input
  std::optional<std::string> output;  // a path; absent or "-" is standard output
  bool force = false;
  std::optional<std::string> phrase_file;
  std::optional<int> phrase_fd;
  // seal
  std::string mode = "self";
  std::string preset = std::string(vault::kDefaultPresetKey);
  std::optional<std::uint64_t> opslimit, memlimit;
  OutputForm form = OutputForm::kFile;
  bool allow_weak = false;
  bool quiet = false;  // no envelope ID on standard error
  // verify-site
  std::vector<std::string> paths;  // the saved files, or folders holding them
  std::optional<std::string> key;  // Base64 public key instead of the published one
};

// The descriptor the output goes to when it goes to one: standard output without -o or with
// "-o -", or the descriptor that an -o name such as /dev/stdout or /dev/fd/3 stands for. Those
// names are the system's links to the descriptor; writing "to" them must never replace them.
std::optional<int> OutputDescriptor(const Options& o);

// Whether the output goes to a file rather than to a descriptor.
inline bool WritesFile(const Options& o) { return !OutputDescriptor(o); }

// `args` without the program name. Failures are usage errors, worded for the user.
Result<Options> ParseCommandLine(const std::vector<std::string>& args);

const char* CommandName(Command command);

inline constexpr Command kCommands[] = {Command::kSeal, Command::kOpen, Command::kInspect,
                                        Command::kGenerate, Command::kVerifySite};

}  // namespace dovro::cli
