#include "console/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/json_writer.h"
#include "jobs/job_host.h"
#include "jobs/report_format.h"

namespace {

// " 42.5% 残り 00:01:10", or "" when nothing is done yet. done is the share
// done, 0 to 1, after elapsedMs.
std::string ShareAndTimeLeft(double done, uint32_t elapsedMs) {
  if (done <= 0) return "";
  if (done > 1) done = 1;
  char share[16];
  std::snprintf(share, sizeof share, "%5.1f%%", done * 100);
  // Rounded up to whole seconds: "00:00:00" only when nothing is left.
  const double leftMs =
      std::ceil(static_cast<double>(elapsedMs) * (1 - done) / done / 1000) * 1000;
  const uint32_t left = leftMs >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(leftMs);
  return std::string("  ") + share + "  残り " + FormatElapsed(left);
}

// The share of the current test done, by what limits it.
double TestShare(const BenchProgress& p) {
  if (p.target == 0) return 0;
  switch (p.mode) {
    case BENCH_CT:
      return static_cast<double>(p.calculations) / p.target;
    case BENCH_PT:
      return static_cast<double>(p.primes) / p.target;
    case BENCH_TC:
      return static_cast<double>(p.elapsedMs) / (p.target * 1000.0);
    default:
      return 0;
  }
}

}  // namespace

std::string FormatSearchProgress(uint64_t calculations, uint64_t primes, uint32_t elapsedMs,
                                 double totalCandidates) {
  std::string line = "計算回数 " + std::to_string(calculations) + "  素数 " +
                     std::to_string(primes) + "  経過 " + FormatElapsed(elapsedMs);
  // The rate from the first whole second on: before it a few counted
  // segments would make it jump.
  if (elapsedMs >= 1000 && calculations > 0) {
    const double perSecond = static_cast<double>(calculations) * 1000.0 / elapsedMs;
    line += "  毎秒 " + std::to_string(static_cast<uint64_t>(perSecond + 0.5));
  }
  const double done = totalCandidates > 0 ? static_cast<double>(calculations) / totalCandidates : 0;
  return line + ShareAndTimeLeft(done, elapsedMs);
}

std::string FormatSearchProgressJson(uint64_t calculations, uint64_t primes, uint32_t elapsedMs,
                                     double totalCandidates) {
  CJsonWriter json;
  json.BeginObject();
  json.Key("elapsed_seconds");
  json.Decimal(elapsedMs / 1000.0, 3);
  json.Key("calculations");
  json.Number(calculations);
  json.Key("primes");
  json.Number(primes);
  json.Key("candidates_per_second");
  if (elapsedMs == 0) {
    json.Null();
  } else {
    json.Decimal(static_cast<double>(calculations) * 1000.0 / elapsedMs, 1);
  }
  json.Key("fraction_done");
  if (totalCandidates > 0) {
    json.Decimal(std::min(1.0, static_cast<double>(calculations) / totalCandidates), 6);
  } else {
    json.Null();
  }
  json.EndObject();
  return json.Text() + "\n";
}

std::string FormatBenchProgress(const BenchProgress& p) {
  std::string test = "テスト " + std::to_string(p.finishedTests + 1);
  if (p.tests != 0) test += "/" + std::to_string(p.tests);
  std::string line = test + "  計算回数 " + std::to_string(p.calculations) + "  素数 " +
                     std::to_string(p.primes) + "  経過 " + FormatElapsed(p.elapsedMs) +
                     "  合計 " + FormatElapsed(p.totalMs);
  double share = TestShare(p);
  if (share > 1) share = 1;
  if (p.tests != 0) {
    // The whole run: the tests done and the part of the current one.
    const double done = (p.finishedTests + share) / p.tests;
    return line + ShareAndTimeLeft(done, p.totalMs);
  }
  // No limit on the tests: only the current test has an end.
  return line + ShareAndTimeLeft(share, p.elapsedMs);
}

CProgressLine::CProgressLine() : m_enabled(isatty(STDERR_FILENO) == 1) {}

void CProgressLine::Show(const std::string& text) {
  if (!m_enabled) return;
  // Back to the start of the line, the new text, then erase what is left of
  // a longer old one. Line wrap is off meanwhile, so a terminal narrower
  // than the text cuts it instead of starting a new line on each redraw.
  std::fprintf(stderr, "\x1b[?7l\r%s\x1b[K\x1b[?7h", text.c_str());
  std::fflush(stderr);
  m_shown = true;
}

void CProgressLine::Clear() {
  if (!m_enabled || !m_shown) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  m_shown = false;
}
