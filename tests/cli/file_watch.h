// Waiting for a file that another process writes, on its change events
// (inotify) rather than on a timer.
#pragma once

#include <cstddef>
#include <string>

// Returns once path holds at least lines line ends; false when the file
// cannot be watched or the wait fails.
bool WaitForFileLines(const std::string& path, std::size_t lines);
