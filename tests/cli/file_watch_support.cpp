/*
 * Counts the file's line ends afresh after each inotify event until there are enough.
 */
#include "tests/cli/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

#include "tests/cli/command_streams.h"

bool WaitForFileLines(const std::string& path, std::size_t lines) {
  const int watch = inotify_init1(0);
  if (watch < 0) return false;
  bool reached = false;
  // Watched before the first look, so no change between the two is missed.
  if (inotify_add_watch(watch, path.c_str(), IN_MODIFY) >= 0) {
    for (;;) {
      const std::string text = ReadWholeFile(path);
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
        reached = true;
        break;
      }
      char events[4096];
      // Blocks with no time limit until the file changes. The events' content is not needed, as
      // the next round reads the whole file again.
      if (read(watch, events, sizeof events) <= 0) break;
    }
  }
  close(watch);
  return reached;
}
