/*
 * Makes a FIFO in a fresh temporary directory, lists both with /dev/zero and a message for each,
 * and removes them on destruction.
 */
#include "tests/cli/special_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

SpecialFiles::SpecialFiles() {
  char name[] = "/tmp/zentrovar-special-XXXXXX";
  if (mkdtemp(name) == nullptr) return;
  m_directory = name;
  m_fifo = m_directory + "/fifo";
  mkfifo(m_fifo.c_str(), 0600);
}

SpecialFiles::~SpecialFiles() {
  // The FIFO goes first, as rmdir removes only an empty directory.
  unlink(m_fifo.c_str());
  rmdir(m_directory.c_str());
}

std::vector<SpecialFiles::Entry> SpecialFiles::Entries() const {
  return {{m_fifo, "通常のファイルではありません"},
          {"/dev/zero", "通常のファイルではありません"},
          {m_directory, "ディレクトリです"}};
}
