/* Preloaded into dovro-cli by its tests to hold an output file half way: the first fsync (the
 * tool's flush of its complete temporary file, before the file gets its final name) writes
 * "held PID PATH HEX\n" to standard error, naming the tool's process, the file it holds (as the
 * system names the descriptor: an unnamed file reads "/folder/#N (deleted)") and its contents in
 * hex, and then waits for a signal for good. The test sends the signal once it has read that
 * line. The contents are read here because the tool lets no other process into its /proc
 * entries. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int fsync(int fd) {
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  path[n < 0 ? 0 : n] = '\0';
  unsigned char contents[1024];
  ssize_t size = 0;
  const int reader = open(link, O_RDONLY | O_CLOEXEC);
  if (reader >= 0) {
    size = pread(reader, contents, sizeof contents, 0);
    close(reader);
  }
  char hex[2 * sizeof contents + 1] = "";
  for (ssize_t i = 0; i < size; ++i) snprintf(hex + 2 * i, 3, "%02x", contents[i]);
  char line[8192];
  const int length = snprintf(line, sizeof line, "held %ld %s %s\n", (long)getpid(), path, hex);
  (void)!write(STDERR_FILENO, line, (size_t)length);
  for (;;) pause();
}
