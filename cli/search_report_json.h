// The --report file of a search: one JSON object that a script reads instead
// of the report lines on standard error, with the counts as exact integers.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "cli/options.h"
#include "console/run_environment.h"
#include "console/search_plan.h"
#include "console/search_report.h"

// How this process's search ended.
struct SearchOutcome {
  std::time_t started = 0;
  // This run's counts (a resumed run's earlier share is in EarlierShare).
  uint64_t calculations = 0;
  uint64_t primes = 0;
  bool countsFit = true;  // false when a count needed more than 64 bits
  double elapsedSeconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;
  bool interrupted = false;  // a signal ended it
  bool aborted = false;      // the engine's abort flag: a signal or a failed write
  bool writeFailed = false;
  bool overflow = false;  // a counter or the candidate wrapped past 2^1024 - 1
  int exitStatus = 0;
};

// The object and "\n": what identifies it as bench --json has it
// (schema_version, program, version, revision, started_utc, machine, build)
// and command ("search"); the range (start, end or count, odd_only, part),
// threads, accuracy, rounds, kernel_family, output; the counts of the whole
// run (calculations and primes, exact at any size), resume (null, or the
// prime it went on after and the interrupted run's share), elapsed_seconds,
// candidates_per_second, the processor times, interrupted, aborted,
// write_failed, overflow, exit_status.
std::string FormatSearchReportJson(const SearchOptions& options, const EarlierShare& earlier,
                                   const SearchOutcome& outcome,
                                   const MachineDescription& machine,
                                   const BuildDescription& build);
