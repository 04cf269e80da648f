// Text out to a file, a pipe or a terminal in whole lines only, for the
// search's primes in every front end. Every batch goes out with write(2),
// never through a stdio buffer, so a process killed at any moment leaves a
// prefix of whole lines; a batch that cannot be written whole is cut back,
// so the file never holds a part of a line either.
#pragma once

#include <cstddef>
#include <string>

class CLineFile {
 public:
  CLineFile() = default;
  ~CLineFile() { Close(); }
  CLineFile(const CLineFile&) = delete;
  CLineFile& operator=(const CLineFile&) = delete;

  // Opens path, a name in the file system's own bytes, as a new empty file
  // (append false) or after the end of an existing one, created when
  // missing. False, with LastError set, when it cannot be opened.
  bool Open(const std::string& path, bool append);

  // Writes to fd, which stays the caller's (standard output): Close leaves
  // it open.
  void Attach(int fd);

  bool IsOpen() const { return m_fd >= 0; }

  // Writes batch, whole lines each ending in a line feed, all or nothing:
  // a short write is continued, and a write that fails leaves a regular
  // file cut back to its length before the batch (a pipe or terminal keeps
  // what it took). After a failure the writer takes nothing more, so the
  // file stays a prefix of what it was given. False when batch was not
  // written whole, or nothing is open.
  bool WriteLines(const std::string& batch);

  // True after a write failed.
  bool Failed() const { return m_failed; }

  // The errno of the failed open, write or close; 0 when none failed.
  int LastError() const { return m_error; }

  // Closes an opened file (not an attached one). False when the close
  // reported an error; true when nothing was open.
  bool Close();

 private:
  int m_fd = -1;
  bool m_owned = false;
  bool m_regular = false;
  bool m_append = false;
  bool m_failed = false;
  int m_error = 0;
};

// For tests: the next `successes` calls to write(2) made by CLineFile write
// what they are given; the one after that writes only half of it (at least
// one byte) and every later one fails with ENOSPC, as a file system that
// runs full does. A negative count (the default) lets every write through.
void FailLineWritesAfter(int successes);
