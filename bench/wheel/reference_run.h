// Running a reference program (primesieve, a bench-only dependency) and
// timing it: wall seconds from fork to exit, its standard output sent to a
// file.
#pragma once

#include <string>
#include <vector>

// Runs argv (argv[0] looked up in PATH) with standard output to outPath
// and standard error discarded; returns the wall seconds, or -1 when it
// could not run or exited with a failure.
double TimeCommand(const std::vector<std::string>& argv, const std::string& outPath);

// The first line of a file (without its line end), or "".
std::string FirstLine(const std::string& path);
