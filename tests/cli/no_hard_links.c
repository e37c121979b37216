/* Preloaded into dovro-cli by its tests to stand in for a file system without hard links (a FAT
 * USB drive): every hard link fails the way such a file system fails it. Each refused call leaves
 * a line in the file named by DOVRO_TEST_LINK_LOG, so the test knows the tool met the refusal. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static int refuse(void) {
  const char* log = getenv("DOVRO_TEST_LINK_LOG");
  if (log != NULL) {
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!write(fd, "link\n", 5);
      close(fd);
    }
  }
  errno = EPERM;
  return -1;
}

int link(const char* from, const char* to) {
  (void)from;
  (void)to;
  return refuse();
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  (void)from_dir;
  (void)from;
  (void)to_dir;
  (void)to;
  (void)flags;
  return refuse();
}
