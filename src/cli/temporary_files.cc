#include "cli/temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

namespace dovro::cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may only touch plain memory: the registered paths live in fixed buffers, and the
// count says how many of them are live. Every change happens with the ending signals blocked.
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
  // Pending while this handler runs; delivered with the default action once it returns.
  ::raise(signal);
}

// Blocks the ending signals for its lifetime, keeping errno as the guarded calls left it.
class Blocked {
 public:
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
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

}  // namespace

TemporaryFiles::TemporaryFiles() {
  struct sigaction action {};
  action.sa_handler = RemoveAndReraise;
  sigemptyset(&action.sa_mask);
  for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &saved_[i]);
    // A signal the caller ignores (SIGHUP under nohup) stays ignored: it ends nothing.
    if (saved_[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

TemporaryFiles::~TemporaryFiles() {
  RemoveAll();
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &saved_[i], nullptr);
  }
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
