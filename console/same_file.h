// Two file options of one run that name one file would write over each
// other (a report over the primes, a chart over its baseline): such a run
// is refused before it touches either.
#pragma once

#include <string>
#include <vector>

// A file option as the user gave it: "--report" and its path.
struct NamedFile {
  std::string option;
  std::string path;
};

// The message for the first two of files that are one regular file: the
// same device and inode, whatever links lead to it (hard or symbolic), or,
// for a file not yet made, the same name in the same folder however the
// path spells it. "" when no two are; a device or FIFO named twice is let
// through, and a path that names nothing reachable is left to its own open
// to report.
std::string SameFileMessage(const std::vector<NamedFile>& files);
