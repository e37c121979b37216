/* Preloaded into dovro-cli by its tests to hold an output file half way: the first fsync (the
 * tool's flush of its complete temporary file, before the file is moved into place) writes
 * "held <path>\n" to standard error, naming the file it holds, and then waits for a signal for
 * good. The test sends the signal once it has read that line. */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int fsync(int fd) {
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  path[n < 0 ? 0 : n] = '\0';
  char line[4200];
  const int length = snprintf(line, sizeof line, "held %s\n", path);
  (void)!write(STDERR_FILENO, line, (size_t)length);
  for (;;) pause();
}
