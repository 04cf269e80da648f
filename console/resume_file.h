// Where an interrupted search goes on: the last complete line of its own
// output file. Its primes arrive in ascending order with no gap, so that
// line says how far it got. The file is read from its end: the last lines
// at once, then only its line feeds are counted, in large blocks.
#pragma once

#include <cstdint>
#include <string>

#include "console/search_options.h"
#include "console/search_plan.h"
#include "console/search_report.h"

struct ResumePoint {
  bool fromStart = true;    // no complete line (or no file): nothing to skip
  std::string lastPrime;    // the last complete line, without its line end
  uint64_t keptBytes = 0;   // the file up to and including that line's end
  uint64_t cutBytes = 0;    // the cut line after it, to be removed
  uint64_t primesKept = 0;  // the complete lines: the interrupted run's primes
  // The line end of the file's last complete line, which the lines appended
  // keep; "\r\n" for a file without one.
  const char* lineEnd = "\r\n";
};

enum ResumeStatus {
  RESUME_OK,
  RESUME_UNREADABLE,   // not opened, read or cut back, or no regular file
  RESUME_REFUSED,      // not the output of this search: left as it is
  RESUME_INTERRUPTED,  // a signal came while the lines were counted
};

// Asked between two blocks of the line count: true ends the read.
typedef bool (*InterruptCheck)();

// Reads path against plan (the part before resuming). RESUME_REFUSED with a
// message when a cut last line is not a prime's digits (and perhaps its
// "\r") shorter than the longest line a search writes, when the last
// complete line is not as the run writes a prime of the part (digits with
// no leading zero, in the part's range, prime by the search's own
// decision), the last two lines are not ascending or their line ends
// differ. A missing file starts from the
// beginning. The file is not changed.
ResumeStatus ReadResumePoint(const std::string& path, const SearchOptions& options,
                             const SearchPlan& plan, ResumePoint* point, std::string* error,
                             InterruptCheck interrupted);

// What both front ends do before resuming: ReadResumePoint, plan moved past
// the last prime (ResumeSearchPlan), then the cut line removed, with notice
// set to the line that says so ("" when nothing was cut), and the
// interrupted run's share in earlier. On failure message says why and the
// file is untouched.
ResumeStatus ResumeFromFile(const std::string& path, const SearchOptions& options,
                            SearchPlan* plan, ResumePoint* point, EarlierShare* earlier,
                            std::string* message, std::string* notice,
                            InterruptCheck interrupted);
