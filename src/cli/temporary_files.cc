#include "cli/temporary_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace dovro::cli {
namespace {

// The handler may only touch plain memory: the registered paths live in fixed buffers, and the
// flags say which of them are live. Every change happens with the ending signals blocked.
constexpr std::size_t kTemp = 0;
constexpr std::size_t kClaim = 1;
std::array<std::array<char, PATH_MAX>, 2> g_paths{};
std::array<volatile sig_atomic_t, 2> g_live{};

void RemoveLive() {
  for (std::size_t i = 0; i < g_paths.size(); ++i) {
    if (g_live[i] != 0) ::unlink(g_paths[i].data());
    g_live[i] = 0;
  }
}

void RemoveAndReraise(int signal) {
  RemoveLive();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // Pending while this handler runs; delivered with the default action once it returns. A
  // fault (SIGSEGV, SIGBUS) comes again from the same instruction, now with that action.
  ::raise(signal);
}

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : TemporaryFiles::EndingSignals()) sigaddset(&set, s);
  return set;
}

// Blocks the ending signals for its lifetime, keeping errno as the guarded calls left it.
class Blocked {
 public:
  Blocked() {
    const sigset_t set = EndingSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~Blocked() {
    const int saved = errno;
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
  }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t previous_{};
};

// `path` is shorter than PATH_MAX: the callers refuse longer ones first.
void Register(std::size_t slot, const std::string& path) {
  std::memcpy(g_paths[slot].data(), path.c_str(), path.size() + 1);
  g_live[slot] = 1;
}

// Six random letters and digits in place of the pattern's final XXXXXX.
bool FillPattern(std::string& pattern) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kSuffix = 6;
  if (!pattern.ends_with("XXXXXX")) {
    errno = EINVAL;
    return false;
  }
  std::array<unsigned char, kSuffix> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    return false;
  }
  for (std::size_t i = 0; i < kSuffix; ++i) {
    pattern[pattern.size() - kSuffix + i] = kAlphabet[random[i] % (sizeof kAlphabet - 1)];
  }
  return true;
}

}  // namespace

const std::vector<int>& TemporaryFiles::EndingSignals() {
  // Every signal whose default action terminates (with or without a core), less KILL, which
  // cannot be caught (the unnamed file covers it), and STOP, which ends nothing.
  static const std::vector<int> signals = [] {
    std::vector<int> s = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                          SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                          SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
                          SIGSYS};
    for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) s.push_back(rt);
    return s;
  }();
  return signals;
}

TemporaryFiles::TemporaryFiles() {
  struct sigaction action {};
  action.sa_handler = RemoveAndReraise;
  action.sa_mask = EndingSet();
  for (const int s : EndingSignals()) {
    struct sigaction previous {};
    if (::sigaction(s, nullptr, &previous) != 0) continue;
    // A signal the caller ignores (SIGHUP under nohup, SIGPIPE in some shells) stays ignored:
    // it ends nothing.
    if (previous.sa_handler == SIG_IGN) continue;
    if (::sigaction(s, &action, nullptr) != 0) continue;
    handled_.push_back(s);
    saved_.push_back(previous);
  }
}

TemporaryFiles::~TemporaryFiles() {
  RemoveAll();
  for (std::size_t i = 0; i < handled_.size(); ++i) ::sigaction(handled_[i], &saved_[i], nullptr);
}

int TemporaryFiles::CreateUnnamed(const std::string& folder, mode_t mode) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool TemporaryFiles::LinkUnnamed(int fd, const std::string& path) {
  // Naming an open file through its /proc entry needs no privilege; AT_EMPTY_PATH, the way
  // without /proc, needs CAP_DAC_READ_SEARCH.
  std::array<char, 64> self{};
  std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self.data(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

bool TemporaryFiles::NameUnnamed(int fd, std::string& pattern) {
  const Blocked blocked;
  if (pattern.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!FillPattern(pattern)) return false;
    if (LinkUnnamed(fd, pattern)) {
      Register(kTemp, pattern);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

int TemporaryFiles::Create(std::string& pattern) {
  const Blocked blocked;
  if (pattern.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) Register(kTemp, pattern);
  return fd;
}

int TemporaryFiles::Claim(const std::string& path) {
  const Blocked blocked;
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) Register(kClaim, path);
  return fd;
}

bool TemporaryFiles::MoveIntoPlace(const std::string& path) {
  const Blocked blocked;
  if (::rename(g_paths[kTemp].data(), path.c_str()) != 0) return false;
  g_live[kTemp] = 0;
  g_live[kClaim] = 0;
  return true;
}

void TemporaryFiles::RemoveAll() {
  const Blocked blocked;
  RemoveLive();
}

}  // namespace dovro::cli
