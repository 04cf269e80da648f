/*
 * Builds the closing report text by adding the earlier share to this run's counts, calculations as
 * decimal text and primes as integers; the resume line appears only when resumedAfter is set.
 */
#include "cli/search_report.h"

#include "cli/candidate_range.h"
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
