#include "io/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char *const not_a_regular_file = "not a regular file";

int open_regular_file(const char *path, const char **why) {
  const char *reason = nullptr;
  // Non-blocking, so that a pipe without a writer or a device answers at once; the kind is
  // then told from the open descriptor, which no rename can change any more.
  int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
  struct stat st;
  if (!path) {
    errno = ENOENT;
    reason = std::strerror(ENOENT);
  } else if (fd < 0) {
    reason = std::strerror(errno);
  } else if (fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = not_a_regular_file;
  } else {
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  const int error = fd >= 0 && reason == not_a_regular_file ? EINVAL : errno;
  if (fd >= 0) close(fd);
  if (why) *why = reason;
  errno = error;
  return -1;
}

std::FILE *fopen_regular_file(const char *path, const char **why) {
  const int fd = open_regular_file(path, why);
  if (fd < 0) return nullptr;
  std::FILE *f = fdopen(fd, "rb");
  if (!f) {
    if (why) *why = std::strerror(errno);
    close(fd);
  }
  return f;
}

int is_regular_file(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}
