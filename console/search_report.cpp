/*
 * Formats the closing counts of a search. FormatSearchEnd reads the engine's counters and flags
 * and passes them to FormatSearchReport, which adds the interrupted run's share to calculations
 * and primes; the elapsed time has no earlier share and is printed as passed in.
 */
#include "console/search_report.h"

#include <cstdio>

#include "console/candidate_range.h"
#include "console/console_output.h"
#include "jobs/report_format.h"

namespace {

// "62.000": the milliseconds as seconds, for a script or a comparison with
// the time a shell measures, beside the window's form of whole seconds.
std::string SecondsText(uint32_t ms) {
  char text[32];
  // The remainder is padded to three digits: 62005 ms gives "62.005", not "62.5".
  std::snprintf(text, sizeof text, "%lu.%03u", static_cast<unsigned long>(ms / 1000),
                static_cast<unsigned>(ms % 1000));
  return text;
}

}  // namespace

std::string FormatSearchReport(const std::string& calculations, uint64_t primes,
                               uint32_t elapsed, const EarlierShare& earlier) {
  // The calculations are added as decimal texts, so their sum is not bound to 64 bits; the primes
  // are added as uint64_t.
  std::string report = "計算回数 : " + AddDecimal(calculations, earlier.calculations) + "\n" +
                       "素数の数 : " + std::to_string(primes + earlier.primes) + "\n" +
                       "経過時間 : " + FormatElapsed(elapsed) + " (" + SecondsText(elapsed) + " 秒)\n";
  if (!earlier.resumedAfter.empty()) {
    report += "再開位置 : " + earlier.resumedAfter + " の次から\n";
  }
  return report;
}

std::string FormatSearchEnd(CPrimeEngine& engine, uint32_t elapsed, const EarlierShare& earlier) {
  uint64_t handedOut = 0, calculations = 0, primes = 0;
  const int fits = engine.GetCounters64(&handedOut, &calculations, &primes);
  int aborted = 0, error = 0;
  engine.GetFlags(&aborted, &error);
  std::string report = FormatSearchReport(std::to_string(calculations), primes, elapsed, earlier);
  // An abort takes precedence: the overflow line is then left out even if a counter did not fit.
  if (aborted) {
    report += ToConsoleLines(FormatAbortLine());
  } else if (!fits) {
    report += ToConsoleLines(FormatOverflowLine());
  }
  return report;
}
