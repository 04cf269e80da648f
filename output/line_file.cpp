#include "output/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_writesBeforeFault{-1};

// write(2), or the fault the tests asked for: -1 lets every write through,
// a positive count that many, 0 makes the next one short, -2 fails the rest.
ssize_t WriteSome(int fd, const char* data, size_t size) {
  const int state = g_writesBeforeFault.load();
  if (state == -1) return write(fd, data, size);
  if (state > 0) {
    g_writesBeforeFault.fetch_sub(1);
    return write(fd, data, size);
  }
  if (state == 0) {
    g_writesBeforeFault.store(-2);
    return write(fd, data, size > 1 ? size / 2 : size);
  }
  errno = ENOSPC;
  return -1;
}

}  // namespace

void FailLineWritesAfter(int successes) { g_writesBeforeFault.store(successes < 0 ? -1 : successes); }

bool CLineFile::Open(const std::string& path, bool append) {
  Close();
  m_failed = false;
  m_error = 0;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    m_error = errno;
    return false;
  }
  Attach(fd);
  m_owned = true;
  return true;
}

void CLineFile::Attach(int fd) {
  Close();
  m_fd = fd;
  m_owned = false;
  m_failed = false;
  m_error = 0;
  struct stat info;
  m_regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const int flags = fcntl(fd, F_GETFL);
  m_append = flags >= 0 && (flags & O_APPEND) != 0;
}

bool CLineFile::WriteLines(const std::string& batch) {
  if (m_fd < 0 || m_failed) return false;
  // Where the batch begins, to cut a partial one off again; appended, that
  // is the end, whatever the offset (0 before the first write).
  const off_t begin = m_regular ? lseek(m_fd, 0, m_append ? SEEK_END : SEEK_CUR) : -1;
  size_t written = 0;
  while (written < batch.size()) {
    const ssize_t n = WriteSome(m_fd, batch.data() + written, batch.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_error = n < 0 ? errno : EIO;
      m_failed = true;
      if (written > 0 && begin >= 0 && ftruncate(m_fd, begin) == 0) lseek(m_fd, begin, SEEK_SET);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

bool CLineFile::Close() {
  if (m_fd < 0) return true;
  bool closed = true;
  if (m_owned && close(m_fd) != 0) {
    m_error = errno;
    closed = false;
  }
  m_fd = -1;
  m_owned = false;
  return closed;
}
