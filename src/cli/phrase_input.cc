#include "cli/phrase_input.h"

#include <fcntl.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/utf8.h"

namespace dovro::cli {
namespace {

using vault::SecretText;

// The terminal's own settings and the quiet ones used while the phrase is typed, kept where the
// signal handlers can reach them.
int g_tty = -1;
struct termios g_saved {};
struct termios g_quiet {};
std::atomic<const char*> g_prompt{nullptr};  // read by the stop handler

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// An ending signal puts the terminal back and then ends the tool as the signal would have.
void RestoreAndReraise(int signal) {
  if (g_tty >= 0) ::tcsetattr(g_tty, TCSAFLUSH, &g_saved);
  SetHandler(signal, SIG_DFL);
  ::raise(signal);
}

// Ctrl-Z: the shell gets its terminal back with echo on while the tool is stopped; once continued,
// echo goes off again before anything more is read, the handler is back for the next stop, and
// the prompt is shown again (the stop discarded the half-typed line). Only async-signal-safe calls.
void StopAndResume(int signal) {
  const int saved_errno = errno;
  if (g_tty >= 0) ::tcsetattr(g_tty, TCSAFLUSH, &g_saved);
  SetHandler(signal, SIG_DFL);
  ::raise(signal);  // pending while this handler runs; unblocking it stops the process here
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Continued. A second Ctrl-Z may follow the prompt at once: it waits (blocked, then delivered
  // when this handler returns) for the handler to be back, or it would stop the tool by default
  // with no prompt shown after the next fg.
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  SetHandler(signal, StopAndResume);
  if (g_tty >= 0) {
    ::tcsetattr(g_tty, TCSAFLUSH, &g_quiet);
    if (const char* prompt = g_prompt.load()) {
      // A prompt that cannot be shown again changes nothing: the read goes on either way.
      [[maybe_unused]] const ssize_t shown = ::write(g_tty, prompt, std::strlen(prompt));
    }
  }
  errno = saved_errno;
}

void InstallHandlers() {
  for (const int s : kEndingSignals) SetHandler(s, RestoreAndReraise);
  SetHandler(SIGTSTP, StopAndResume);
}

void RemoveHandlers() {
  SetHandler(SIGTSTP, SIG_DFL);
  for (const int s : kEndingSignals) SetHandler(s, SIG_DFL);
}

// Reads up to the limit into a buffer reserved once, so no copy of the phrase is left behind
// by a reallocation.
Result<SecretText> ReadLimited(int fd, bool stop_at_newline) {
  SecretText phrase;
  phrase.Text().reserve(kMaxPhraseBytes + 1);
  char c;
  while (true) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{std::string("could not read the phrase: ") + std::strerror(errno)};
    }
    if (n == 0 || (stop_at_newline && c == '\n')) break;
    if (phrase.Text().size() == kMaxPhraseBytes) {
      return Error{"the phrase is longer than 65536 bytes"};
    }
    phrase.Text().push_back(c);
  }
  sodium_memzero(&c, sizeof c);
  return phrase;
}

Result<SecretText> Finish(Result<SecretText> read) {
  if (!read) return read;
  std::string& text = read.value().Text();
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  if (!CheckUtf8(text)) return Error{"the phrase is not UTF-8 text"};
  return read;
}

Result<SecretText> AskOnce(int tty, const char* prompt) {
  g_prompt = prompt;
  if (::write(tty, prompt, std::strlen(prompt)) < 0) {
    return Error{std::string("could not ask for the phrase: ") + std::strerror(errno)};
  }
  auto line = ReadLimited(tty, true);
  // Echo is off, so the user's Enter left the cursor on the prompt line.
  if (::write(tty, "\n", 1) < 0) {
  }
  return Finish(std::move(line));
}

constexpr const char* kNoTerminal =
    "no terminal to ask for the phrase: use --phrase-file or --phrase-fd";

// Asks on `tty` with echo off, as the prompt does; `tty` stays open.
Result<SecretText> AskOnTerminal(int tty, bool confirm) {
  if (::tcgetattr(tty, &g_saved) != 0) return Error{kNoTerminal};
  g_quiet = g_saved;
  g_quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  g_tty = tty;
  InstallHandlers();
  // tcsetattr succeeds when any one change took, so the settings are read back: the phrase is
  // never read while the terminal would show it.
  struct termios now {};
  errno = 0;
  const bool quiet = ::tcsetattr(tty, TCSAFLUSH, &g_quiet) == 0 && ::tcgetattr(tty, &now) == 0 &&
                     (now.c_lflag & ECHO) == 0;
  if (!quiet) {
    const std::string why = errno != 0 ? std::strerror(errno) : "it stayed on";
    ::tcsetattr(tty, TCSAFLUSH, &g_saved);
    RemoveHandlers();
    g_tty = -1;
    return Error{"could not turn off echo on the terminal (" + why +
                 "): use --phrase-file or --phrase-fd"};
  }

  auto first = AskOnce(tty, "Phrase: ");
  Result<SecretText> result = std::move(first);
  if (result && confirm) {
    auto second = AskOnce(tty, "Phrase again: ");
    if (!second) {
      result = std::move(second);
    } else if (second.value().Text() != result.value().Text()) {
      result = Error{"the two phrases differ"};
    }
  }

  ::tcsetattr(tty, TCSAFLUSH, &g_saved);
  RemoveHandlers();
  g_tty = -1;
  g_prompt = nullptr;
  return result;
}

// A phrase file or descriptor that is a terminal (--phrase-fd 0 typed at, --phrase-file
// /dev/tty) would show the phrase as it is typed: it is asked for as the prompt asks, on that
// same terminal, opened again for writing the prompt.
Result<SecretText> AskOnSameTerminal(int fd, bool confirm) {
  int tty = -1;
  if (const char* name = ::ttyname(fd)) tty = ::open(name, O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return AskOnTerminal(fd, confirm);
  auto phrase = AskOnTerminal(tty, confirm);
  ::close(tty);
  return phrase;
}

}  // namespace

Result<SecretText> ReadPhraseFromTerminal(bool confirm) {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return Error{kNoTerminal};
  auto phrase = AskOnTerminal(tty, confirm);
  ::close(tty);
  return phrase;
}

Result<SecretText> ReadPhraseFromFile(const std::string& path, bool confirm) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Error{"could not open " + path + ": " + std::strerror(errno)};
  auto phrase = ::isatty(fd) ? AskOnSameTerminal(fd, confirm) : Finish(ReadLimited(fd, false));
  ::close(fd);
  return phrase;
}

Result<SecretText> ReadPhraseFromFd(int fd, bool confirm) {
  if (::fcntl(fd, F_GETFD) < 0) {
    return Error{"--phrase-fd " + std::to_string(fd) + " is not an open descriptor"};
  }
  if (::isatty(fd)) return AskOnSameTerminal(fd, confirm);
  return Finish(ReadLimited(fd, false));
}

}  // namespace dovro::cli
