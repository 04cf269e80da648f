// Where an interrupted search goes on: the last complete line of its own
// output file. Its primes arrive in ascending order with no gap, so that
// line says how far it got.
#pragma once

#include <cstdint>
#include <string>

#include "cli/options.h"
#include "cli/search_plan.h"

struct ResumePoint {
  bool fromStart = true;    // no complete line (or no file): nothing to skip
  std::string lastPrime;    // the last complete line, without its line end
  uint64_t keptBytes = 0;   // the file up to and including that line's end
  uint64_t cutBytes = 0;    // the cut line after it, to be removed
  uint64_t primesKept = 0;  // complete lines that are numbers of the part
};

// Reads path against plan (the part before resuming). False with a message,
// the file untouched, when its last complete line is no number of the part
// or the last two lines are not ascending. A missing file starts from the
// beginning.
bool ReadResumePoint(const std::string& path, const SearchOptions& options,
                     const SearchPlan& plan, ResumePoint* point, std::string* error);

// Cuts path back to point.keptBytes. False with errno's text.
bool RemoveCutLine(const std::string& path, const ResumePoint& point, std::string* error);
