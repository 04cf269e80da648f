/*
 * Makes the FIFO inside the scratch folder; with no folder m_fifo stays empty, yet Entries still
 * lists three paths.
 */
#include "tests/cli/non_regular_files.h"

#include <sys/stat.h>

NonRegularFiles::NonRegularFiles() {
  if (m_directory.Path().empty()) return;
  m_fifo = m_directory.Path("fifo");
  mkfifo(m_fifo.c_str(), 0600);
}

std::vector<NonRegularFiles::Entry> NonRegularFiles::Entries() const {
  return {{m_fifo, "通常のファイルではありません"},
          {"/dev/zero", "通常のファイルではありません"},
          {m_directory.Path(), "ディレクトリです"}};
}
