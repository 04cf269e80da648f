#include "output/line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_writesBeforeFault{-1};

// How far back the line end of an appended file's last line is looked for.
constexpr std::size_t LINE_END_SEARCH_BYTES = 1 << 16;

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

// The exclusive lock of fd, never waiting: 0, or EWOULDBLOCK when another
// open file holds it, or the errno of a file system that takes no lock.
int LockExclusive(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// An appended file is read back at its end (the line end of its last line):
// fd, opened write-only, is swapped for a read-write descriptor of the same
// file when one can be had; else fd stays, and nothing is read.
int ReopenReadable(int fd, const std::string& path, const struct stat& info) {
  const int both = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (both < 0) return fd;
  struct stat again;
  if (fstat(both, &again) != 0 || again.st_dev != info.st_dev || again.st_ino != info.st_ino) {
    close(both);
    return fd;
  }
  close(fd);
  return both;
}

}  // namespace

void FailLineWritesAfter(int successes) { g_writesBeforeFault.store(successes < 0 ? -1 : successes); }

bool CLineFile::Open(const std::string& path, bool append) {
  Close();
  m_failed = false;
  m_inUse = false;
  m_error = 0;
  // Not O_TRUNC: a file in use by another run must stay as it is, so it is
  // emptied only once locked. O_NONBLOCK: a FIFO without a reader would
  // block the open until one comes.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0);
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    m_error = errno;
    return false;
  }
  struct stat info;
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && append) fd = ReopenReadable(fd, path, info);
  bool unlocked = false;
  if (regular) {
    const int locked = LockExclusive(fd);
    if (locked == EWOULDBLOCK) {
      close(fd);
      m_error = locked;
      m_inUse = true;
      return false;
    }
    unlocked = locked != 0;
    if (!append && ftruncate(fd, 0) != 0) {
      m_error = errno;
      close(fd);
      return false;
    }
  }
  // Written in whole batches: a pipe's writes wait for its reader again.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Attach(fd);
  m_owned = true;
  m_unlocked = unlocked;
  return true;
}

void CLineFile::Attach(int fd) {
  Close();
  m_fd = fd;
  m_owned = false;
  m_failed = false;
  m_unlocked = false;
  m_wroteAny = false;
  m_keptOfFailed = 0;
  m_error = 0;
  struct stat info;
  m_regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const int flags = fcntl(fd, F_GETFL);
  m_append = flags >= 0 && (flags & O_APPEND) != 0;
}

std::string CLineFile::GlueBefore(const std::string& batch) const {
  const off_t end = lseek(m_fd, 0, SEEK_END);
  if (end <= 0) return std::string();
  const std::size_t span =
      static_cast<std::size_t>(end) < LINE_END_SEARCH_BYTES ? static_cast<std::size_t>(end)
                                                             : LINE_END_SEARCH_BYTES;
  std::string tail(span, '\0');
  // A descriptor for writing only cannot be read back: then nothing can be
  // told, and nothing is added.
  const ssize_t got = pread(m_fd, &tail[0], span, end - static_cast<off_t>(span));
  if (got != static_cast<ssize_t>(span) || tail.back() == '\n') return std::string();
  const std::size_t lastFeed = tail.rfind('\n');
  if (lastFeed != std::string::npos) {
    return lastFeed > 0 && tail[lastFeed - 1] == '\r' ? "\r\n" : "\n";
  }
  // No line end to learn from: the batch's own.
  return batch.size() >= 2 && batch[batch.size() - 2] == '\r' ? "\r\n" : "\n";
}

bool CLineFile::WriteLines(const std::string& batch) {
  if (m_fd < 0 || m_failed) return false;
  if (batch.empty()) return true;
  std::string glued;
  if (!m_wroteAny && m_append && m_regular) glued = GlueBefore(batch);
  m_wroteAny = true;
  const bool withGlue = !glued.empty();
  if (withGlue) glued += batch;
  const std::string& text = withGlue ? glued : batch;
  const std::size_t glueBytes = text.size() - batch.size();
  // Where the batch begins, to cut a partial one off again; appended, that
  // is the end, whatever the offset (0 before the first write).
  const off_t begin = m_regular ? lseek(m_fd, 0, m_append ? SEEK_END : SEEK_CUR) : -1;
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = WriteSome(m_fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_error = n < 0 ? errno : EIO;
      m_failed = true;
      // The whole lines of the batch that went out stay; a glue line end
      // alone is taken back with the rest.
      const std::size_t lastFeed = written > 0 ? text.rfind('\n', written - 1) : std::string::npos;
      const std::size_t kept =
          lastFeed != std::string::npos && lastFeed >= glueBytes ? lastFeed + 1 : 0;
      m_keptOfFailed = kept > glueBytes ? kept - glueBytes : 0;
      if (begin < 0) {
        // A pipe or terminal keeps what it took; its whole lines count.
      } else if (written > kept && ftruncate(m_fd, begin + static_cast<off_t>(kept)) == 0) {
        lseek(m_fd, begin + static_cast<off_t>(kept), SEEK_SET);
      }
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
