// The one-line progress on standard error: redrawn in place once a second,
// and only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <string>

// The progress of a search: calculations, primes, elapsed time, the rate
// (from the first second on), and for a bounded run (totalCandidates
// above 0: a count or an end) the share done with an estimate of the time
// left.
std::string FormatSearchProgress(uint64_t calculations, uint64_t primes, uint32_t elapsedMs,
                                 double totalCandidates);

// One line of --progress=json, ending in "\n": {"elapsed_seconds",
// "calculations", "primes", "candidates_per_second" (null before the first
// millisecond), "fraction_done" (calculations over totalCandidates; null
// when the total is not known, 0)}.
std::string FormatSearchProgressJson(uint64_t calculations, uint64_t primes, uint32_t elapsedMs,
                                     double totalCandidates);

// The progress of a benchmark: the test number (of tests, 0 for no limit),
// the current test's calculations, primes and time, the run's total time,
// and where the run has a target the share done with the time left.
// finishedTests tests are done; mode and target are those of the run.
struct BenchProgress {
  int mode;
  uint32_t target;
  uint32_t tests;
  uint32_t finishedTests;
  uint32_t calculations;
  uint32_t primes;
  uint32_t elapsedMs;
  uint32_t totalMs;
};
std::string FormatBenchProgress(const BenchProgress& progress);

// Writes lines to standard error in place: each Show replaces the last.
class CProgressLine {
 public:
  // Enabled when standard error is a terminal.
  CProgressLine();
  explicit CProgressLine(bool enabled) : m_enabled(enabled) {}

  void Show(const std::string& text);
  // Removes the line, before other output goes to the terminal.
  void Clear();

 private:
  bool m_enabled;
  bool m_shown = false;
};
