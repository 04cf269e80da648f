// Text out to a file, a pipe or a terminal in whole lines only, for the
// search's primes in every front end. Every batch goes out with write(2),
// never through a stdio buffer, so a process killed at any moment leaves a
// prefix of whole lines (and at most the start of the next line, when the
// kill cuts a write); a batch that cannot be written whole is cut back to
// its last whole line, so a failed write leaves no part of a line either.
//
// A regular file is held under an exclusive lock (flock) from Open to
// Close, so that two runs never write the same file at once.
#pragma once

#include <cstddef>
#include <string>

class CLineFile {
 public:
  CLineFile() = default;
  ~CLineFile() { Close(); }
  CLineFile(const CLineFile&) = delete;
  CLineFile& operator=(const CLineFile&) = delete;

  // Opens path, a name in the file system's own bytes, created when
  // missing: as a new empty file (append false) or after the end of an
  // existing one. The open never waits: a FIFO without a reader is refused
  // (ENXIO). A regular file is locked first and emptied only once it is
  // locked, so a file in use by another run is left as it is: false with
  // InUse() true. False, with LastError set, when it cannot be opened.
  bool Open(const std::string& path, bool append);

  // Writes to fd, which stays the caller's (standard output): Close leaves
  // it open. It is not locked.
  void Attach(int fd);

  bool IsOpen() const { return m_fd >= 0; }

  // The last Open failed because another open file holds the lock.
  bool InUse() const { return m_inUse; }
  // The file is open but its file system takes no lock: written unguarded.
  bool Unlocked() const { return m_unlocked; }

  // Writes batch, whole lines each ending in a line feed, in one go: a
  // short write is continued, and a write that fails leaves a regular file
  // cut back to the last whole line it took (a pipe or terminal keeps what
  // it took). After a failure the writer takes nothing more, so the file
  // stays a prefix of what it was given. False when batch was not written
  // whole, or nothing is open.
  //
  // Appended to a file whose last line has no line end, the first batch
  // starts on a line of its own: the file's own line end goes first (its
  // last line end's form, else the batch's), so no line is glued to the
  // user's text.
  bool WriteLines(const std::string& batch);

  // True after a write failed.
  bool Failed() const { return m_failed; }

  // Of the batch whose write failed, the bytes that stayed in the output:
  // its whole lines before the failure (0 when none).
  std::size_t KeptOfFailedBatch() const { return m_keptOfFailed; }

  // The errno of the failed open, write or close; 0 when none failed.
  int LastError() const { return m_error; }

  // Closes an opened file (not an attached one), which ends its lock. False
  // when the close reported an error; true when nothing was open.
  bool Close();

 private:
  // What goes before the first batch appended to a file: a line end when
  // the file's last byte is no line feed, else nothing.
  std::string GlueBefore(const std::string& batch) const;

  int m_fd = -1;
  bool m_owned = false;
  bool m_regular = false;
  bool m_append = false;
  bool m_wroteAny = false;  // a batch has gone out since the open
  bool m_failed = false;
  bool m_inUse = false;
  bool m_unlocked = false;
  std::size_t m_keptOfFailed = 0;
  int m_error = 0;
};

// For tests: the next `successes` calls to write(2) made by CLineFile write
// what they are given; the one after that writes only half of it (at least
// one byte) and every later one fails with ENOSPC, as a file system that
// runs full does. A negative count (the default) lets every write through.
void FailLineWritesAfter(int successes);
