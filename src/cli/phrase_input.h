#pragma once

#include <string>

#include "core/result.h"
#include "vault/crypto.h"

// Where a phrase comes from: the terminal with echo off, a file, or an inherited descriptor.
// Never the command line, where other users and the shell history could see it.
namespace dovro::cli {

inline constexpr std::size_t kMaxPhraseBytes = 65536;

// Asks on the controlling terminal (not standard input, which may carry the message or vault).
// `confirm`: asks a second time and fails when the two differ.
Result<vault::SecretText> ReadPhraseFromTerminal(bool confirm);

// The whole file or descriptor; one final line break (LF or CR LF) is not part of the phrase.
// A file or descriptor that is a terminal is asked on like the prompt, with echo off (and twice
// when `confirm`), never read with echo on.
Result<vault::SecretText> ReadPhraseFromFile(const std::string& path, bool confirm);
Result<vault::SecretText> ReadPhraseFromFd(int fd, bool confirm);

}  // namespace dovro::cli
