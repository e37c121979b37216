// The window's process sees the text of the field being typed in: with every key, the web view
// sends it the text around the caret (for the input method), and WebKit's own allocator keeps
// each of those copies in freed memory until the space happens to be reused, long after the page
// has dropped the message. Linked into the app only, this makes freed memory hold nothing: WebKit
// is told, before any library starts, to allocate through the C library (its documented Malloc=1
// switch), and every block is wiped as it is freed.
#include <malloc.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

// Sanitizer builds bring their own allocator, which replaces these.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DOVRO_WIPED_FREES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define DOVRO_WIPED_FREES 0
#endif
#endif
#ifndef DOVRO_WIPED_FREES
#define DOVRO_WIPED_FREES 1
#endif

#if DOVRO_WIPED_FREES

extern "C" {
// The C library's own entry points, which the definitions below stand in front of.
void* __libc_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* block);          // NOLINT(bugprone-reserved-identifier)

void free(void* block) noexcept {
  if (block == nullptr) return;
  explicit_bzero(block, malloc_usable_size(block));
  __libc_free(block);
}

// The C library's realloc would free a moved block without going through free.
void* realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr) return __libc_malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  const std::size_t usable = malloc_usable_size(block);
  if (size <= usable) return block;
  void* moved = __libc_malloc(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, usable);
  free(block);
  return moved;
}
}

namespace {

constexpr std::string_view kSwitch = "Malloc=1";
constexpr std::string_view kStarted = "DOVRO_WIPED_FREES_STARTED=1";

// WebKit's allocator reads its switch while the libraries load, before this program's own code
// could set it: the process starts itself once more with the switch in its environment (main
// takes both variables out again, so that WebKit's other processes keep their usual allocator).
// This runs before the C library has set up its own view of the environment, so it reads and
// builds `envp` itself. The program is started again by its own path, not /proc/self/exe, so that
// its process keeps its name.
void BeforeLibraries(int /*argc*/, char** argv, char** envp) {
  std::size_t count = 0;
  for (; envp[count] != nullptr; ++count) {
    if (envp[count] == kStarted) return;
  }
  static char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // No /proc, or a path too long to be sure of: go on as is, with freed blocks still wiped.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self - 1) return;
  self[length] = '\0';
  auto** started = static_cast<char**>(__libc_malloc((count + 3) * sizeof(char*)));
  if (started == nullptr) return;
  std::memcpy(started, envp, count * sizeof(char*));
  started[count] = const_cast<char*>(kSwitch.data());
  started[count + 1] = const_cast<char*>(kStarted.data());
  started[count + 2] = nullptr;
  ::execve(self, argv, started);
  // Not started again (the program's file is gone, say): go on as is.
  __libc_free(started);
}

}  // namespace

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
__attribute__((section(".preinit_array"), used)) void (*const kBeforeLibraries)(int, char**,
                                                                                 char**) =
    BeforeLibraries;

#endif
