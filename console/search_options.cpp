/*
 * Starts a search as part 1 of 1 with empty end, file and report texts; kernel -1 makes
 * KernelFamilyScope change nothing.
 */
#include "console/search_options.h"

#include "jobs/job_limits.h"

SearchOptions::SearchOptions()
    : start(SEARCH_START_DEFAULT),
      count(SEARCH_COUNT_DEFAULT),
      oddOnly(SEARCH_ODD_ONLY_DEFAULT),
      threads(DefaultThreadCount()),
      accuracy(SEARCH_ACCURACY_DEFAULT),
      outputMode(SEARCH_OUTPUT_DEFAULT),
      countGiven(false),
      closed(false),
      part(1),
      parts(1),
      resume(false),
      progress(PROGRESS_AUTO),
      kernel(-1) {}
