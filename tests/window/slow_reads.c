/* Preloaded into the app by a window test to stand in for a file system whose reads hang (a
 * network share that stopped answering): a read of a file whose name ends in ".slow.vault.json"
 * waits until a file of the same name plus ".go" exists, then reads as usual. Every other file
 * reads at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char kSlow[] = ".slow.vault.json";

static int is_slow(int fd, char *path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, size - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const size_t length = (size_t)n;
  return length > sizeof kSlow - 1 && strcmp(path + length - (sizeof kSlow - 1), kSlow) == 0;
}

ssize_t read(int fd, void *buffer, size_t count) {
  static ssize_t (*real)(int, void *, size_t);
  if (real == NULL) real = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
  char path[4096];
  if (is_slow(fd, path, sizeof path - 8)) {
    strcat(path, ".go");
    const struct timespec pause = {0, 20 * 1000 * 1000};
    while (access(path, F_OK) != 0) nanosleep(&pause, NULL);
  }
  return real(fd, buffer, count);
}
