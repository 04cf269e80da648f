/*
 * Opens a search's output through CLineFile, turning its state into text for the user, and tests a
 * resume file's kind by opening it for reading and closing it at once.
 */
#include "console/search_output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/regular_file.h"

#include "resources/string_table.h"

bool OpenSearchOutputFile(const std::string& path, bool append, CLineFile* file,
                          std::string* message, std::string* warning) {
  warning->clear();
  if (!file->Open(path, append)) {
    // ENXIO: a FIFO that no one reads, which the open does not wait for.
    const std::string reason =
        file->LastError() == ENXIO ? "読み手のいない FIFO です" : std::strerror(file->LastError());
    *message = file->InUse() ? std::string("ほかの実行が書き込み中です (ロックされています)")
                             : std::string(LoadStringResource(IDS_FILE_OPEN_FAILED)) + " (" +
                                   reason + ")";
    return false;
  }
  if (file->Unlocked()) {
    *warning = "このファイルシステムではロックできません: 同じファイルに書く実行は防げません";
  }
  return true;
}

std::string ResumeFileKindMessage(const std::string& path) {
  std::string error;
  const int fd = OpenRegularFileForReading(path, &error);
  if (fd >= 0) close(fd);
  // errno is read only when the open failed, and then close has not run to overwrite it. ENOENT
  // gives no message.
  return fd >= 0 || errno == ENOENT ? std::string() : error;
}
