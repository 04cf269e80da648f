/*
 * Opens first and checks the type on the descriptor, so the file checked is the one returned.
 */
#include "console/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenRegularFileForReading(const std::string& path, std::string* error) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    *error = std::strerror(errno);
    close(fd);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    *error = S_ISDIR(status.st_mode) ? "ディレクトリです" : "通常のファイルではありません";
    close(fd);
    // Set after close, which may change errno; callers tell a missing file by ENOENT.
    errno = EINVAL;
    return -1;
  }
  // Only the open needed O_NONBLOCK; the other flags stay.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
