/* Preloaded into dovro-cli by its tests to stand in for a terminal that will not turn echo off.
 * DOVRO_TEST_ECHO=fail: every request to turn echo off fails with EIO. DOVRO_TEST_ECHO=ignore:
 * such a request reports success but echo stays on, as tcsetattr may when only part of a change
 * took. Other requests pass through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>

int tcsetattr(int fd, int when, const struct termios* settings) {
  int (*real)(int, int, const struct termios*) =
      (int (*)(int, int, const struct termios*))dlsym(RTLD_NEXT, "tcsetattr");
  const char* mode = getenv("DOVRO_TEST_ECHO");
  if (mode != NULL && (settings->c_lflag & ECHO) == 0) {
    if (strcmp(mode, "fail") == 0) {
      errno = EIO;
      return -1;
    }
    struct termios kept = *settings;
    kept.c_lflag |= ECHO;
    return real(fd, when, &kept);
  }
  return real(fd, when, settings);
}
