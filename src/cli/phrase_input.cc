#include "cli/phrase_input.h"

#include <fcntl.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/utf8.h"

namespace dovro::cli {
namespace {

using vault::SecretText;

// The terminal's settings while echo is off, so that an interrupt can put them back.
int g_tty = -1;
struct termios g_saved {};

void RestoreAndReraise(int signal) {
  if (g_tty >= 0) ::tcsetattr(g_tty, TCSAFLUSH, &g_saved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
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
  if (::write(tty, prompt, std::strlen(prompt)) < 0) {
    return Error{std::string("could not ask for the phrase: ") + std::strerror(errno)};
  }
  auto line = ReadLimited(tty, true);
  // Echo is off, so the user's Enter left the cursor on the prompt line.
  if (::write(tty, "\n", 1) < 0) {
  }
  return Finish(std::move(line));
}

}  // namespace

Result<SecretText> ReadPhraseFromTerminal(bool confirm) {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) {
    return Error{"no terminal to ask for the phrase: use --phrase-file or --phrase-fd"};
  }
  struct termios quiet {};
  if (::tcgetattr(tty, &g_saved) != 0) {
    ::close(tty);
    return Error{"no terminal to ask for the phrase: use --phrase-file or --phrase-fd"};
  }
  quiet = g_saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  g_tty = tty;
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) std::signal(s, RestoreAndReraise);
  ::tcsetattr(tty, TCSAFLUSH, &quiet);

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
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) std::signal(s, SIG_DFL);
  g_tty = -1;
  ::close(tty);
  return result;
}

Result<SecretText> ReadPhraseFromFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{"could not open " + path + ": " + std::strerror(errno)};
  auto phrase = Finish(ReadLimited(fd, false));
  ::close(fd);
  return phrase;
}

Result<SecretText> ReadPhraseFromFd(int fd) {
  if (::fcntl(fd, F_GETFD) < 0) {
    return Error{"--phrase-fd " + std::to_string(fd) + " is not an open descriptor"};
  }
  return Finish(ReadLimited(fd, false));
}

}  // namespace dovro::cli
