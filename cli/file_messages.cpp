/*
 * Builds the messages about files that failed to open or write: both message functions put the
 * path through ShownPath, which passes a short one on whole and cuts a long one at UTF-8 character
 * boundaries.
 */
#include "cli/file_messages.h"

#include <cstring>

#include "console/terminal_text.h"
#include "resources/string_table.h"

namespace {

// The start of the UTF-8 character at or before at.
std::size_t CharacterStart(const std::string& text, std::size_t at) {
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string ShownPath(const std::string& path) {
  if (path.size() <= SHOWN_PATH_BYTES) return TerminalText(path, SHOWN_PATH_BYTES);
  const std::size_t half = SHOWN_PATH_BYTES / 2;
  // Both cuts move back to a character's first byte, so no character is split: the head may lose a
  // few bytes, the tail gain them.
  const std::size_t tail = CharacterStart(path, path.size() - half);
  return TerminalText(path.substr(0, CharacterStart(path, half)), SHOWN_PATH_BYTES) + "…" +
         TerminalText(path.substr(tail), SHOWN_PATH_BYTES);
}

std::string FileOpenFailedMessage(const std::string& path, int error) {
  return ShownPath(path) + ": " + LoadStringResource(IDS_FILE_OPEN_FAILED) + " (" +
         std::strerror(error) + ")";
}

std::string WriteFailedMessage(const std::string& path, int error) {
  return (path.empty() ? std::string("標準出力") : ShownPath(path)) + ": 書き込みに失敗しました (" +
         std::strerror(error) + ")";
}
