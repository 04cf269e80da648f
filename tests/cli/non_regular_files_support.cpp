/*
 * Makes a temporary directory with a FIFO inside, and pairs each path with the refusal text
 * expected for it.
 */
#include "tests/cli/non_regular_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

NonRegularFiles::NonRegularFiles() {
  char name[] = "/tmp/zentrovar-not-regular-XXXXXX";
  if (mkdtemp(name) == nullptr) return;
  m_directory = name;
  m_fifo = m_directory + "/fifo";
  mkfifo(m_fifo.c_str(), 0600);
}

NonRegularFiles::~NonRegularFiles() {
  // The FIFO goes first, since rmdir removes a directory only when it is empty.
  unlink(m_fifo.c_str());
  rmdir(m_directory.c_str());
}

std::vector<NonRegularFiles::Entry> NonRegularFiles::Entries() const {
  return {{m_fifo, "通常のファイルではありません"},
          {"/dev/zero", "通常のファイルではありません"},
          {m_directory, "ディレクトリです"}};
}
