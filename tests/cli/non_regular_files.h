// Paths that are no regular file, for the refusals of files the program
// reads back: a FIFO with no writer, a device that never ends, a directory.
#pragma once

#include <string>
#include <vector>

#include "tests/common/scratch_files.h"

// A temporary directory with a FIFO in it, both removed at the end (a test
// holds one, never a copy).
class NonRegularFiles {
 public:
  NonRegularFiles();

  struct Entry {
    std::string path;
    std::string message;  // what the program says of it
  };
  // The FIFO, /dev/zero and the directory.
  std::vector<Entry> Entries() const;

 private:
  const ScratchFolder m_directory{"zentrovar-not-regular"};
  std::string m_fifo;
};
