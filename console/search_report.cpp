#include "console/search_report.h"

#include "console/candidate_range.h"
#include "console/console_output.h"
#include "jobs/report_format.h"

std::string FormatSearchReport(const std::string& calculations, uint64_t primes,
                               uint32_t elapsed, const EarlierShare& earlier) {
  std::string report = "計算回数 : " + AddDecimal(calculations, earlier.calculations) + "\n" +
                       "素数の数 : " + std::to_string(primes + earlier.primes) + "\n" +
                       "経過時間 : " + FormatElapsed(elapsed) + "\n";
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
  if (aborted) {
    report += ToConsoleLines(FormatAbortLine());
  } else if (!fits) {
    report += ToConsoleLines(FormatOverflowLine());
  }
  return report;
}
