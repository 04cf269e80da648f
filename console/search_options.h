// What a search is asked to do: the range, its part, the threads and
// accuracy, where the primes go. The front ends fill it from their command
// line; the plan, resume and the cluster's ranks read it.
#pragma once

#include <cstdint>
#include <string>

// The most parts a range is split into (--part K/N, ranks of a cluster run).
inline constexpr uint32_t SEARCH_PART_MAX = 100000;

// How a search shows its progress on standard error (--progress).
enum ProgressStyle {
  PROGRESS_AUTO,  // a line redrawn once a second, when standard error is a terminal
  PROGRESS_NONE,
  PROGRESS_JSON,  // one JSON object per line once a second, terminal or not
};

// A search; the defaults are the Search page's built-in defaults.
struct SearchOptions {
  std::string start;
  uint32_t count;
  int oddOnly;
  uint32_t threads;
  int accuracy;    // 0 low, 1 medium, 2 high; the job runs accuracy + 4 rounds
  int outputMode;  // an OutputMode
  std::string file;  // for OUTPUT_FILE_NEW and OUTPUT_FILE_APPEND
  // A closed range [start, end) instead of count candidates; "" for none.
  std::string end;
  bool countGiven;  // --count was given (it excludes --end)
  bool closed;      // --closed: every prime among the first count candidates
  // --part K/N: only the K-th of N contiguous parts of the range; 1/1 is all.
  uint32_t part;
  uint32_t parts;
  // --resume: go on after the last prime of the --append file.
  bool resume;
  // --report: the JSON report written at the end; "" for none.
  std::string reportFile;
  int progress;  // a ProgressStyle
  int kernel;    // --kernel: an MwKernelFamily; -1 for the default family
  SearchOptions();
};
