/*
 * Turns a job's counts and times into the lines it shows, joining numbers formatted here with
 * fixed wording from the string table. The elapsed-time functions build on each other, and no
 * state is kept between calls.
 */
#include "jobs/report_format.h"

#include <cstdio>

#include "resources/string_table.h"

namespace {

constexpr uint32_t MS_PER_HOUR = 3600000;
constexpr uint32_t MS_PER_MINUTE = 60000;
constexpr uint32_t MS_PER_SECOND = 1000;

// The default case keeps an unknown mode from handing a null pointer to %s.
const char* BenchModeCode(int mode) {
  switch (mode) {
    case 0:
      return "CT";
    case 1:
      return "PT";
    case 2:
      return "TC";
    default:
      return "?";
  }
}

}  // namespace

std::string FormatElapsed(uint32_t ms) {
  // "1193:02:47" is the longest (2^32 - 1 ms): 10 characters.
  char text[32];
  // The casts match %lu and %u whatever type uint32_t is on the platform.
  std::snprintf(text, sizeof text, "%02lu:%02u:%02u",
                static_cast<unsigned long>(ms / MS_PER_HOUR),
                static_cast<unsigned>(ms / MS_PER_MINUTE % 60),
                static_cast<unsigned>(ms / MS_PER_SECOND % 60));
  return text;
}

std::string FormatElapsedHundredths(uint32_t ms) {
  char hundredths[8];
  // 3723456 / 10 % 100 = 45. Truncating means 999 ms gives .99 and never has to carry into the
  // seconds.
  std::snprintf(hundredths, sizeof hundredths, ".%02u", static_cast<unsigned>(ms / 10 % 100));
  return FormatElapsed(ms) + hundredths;
}

std::string FormatTestHeader(int mode, uint32_t target, uint32_t bits, uint32_t threads,
                             int sync) {
  char body[64];
  // At most 38 characters, with three ten-digit numbers and "-S", so body cannot be cut.
  std::snprintf(body, sizeof body, "%s%u-B%u-T%u%s", BenchModeCode(mode),
                static_cast<unsigned>(target), static_cast<unsigned>(bits),
                static_cast<unsigned>(threads), sync != 0 ? "-S" : "");
  return std::string(LoadStringResource(IDS_TEST_HEADER)) + body + "\r\n";
}

std::string FormatTestResult(uint32_t calculations, uint32_t primes, uint32_t ms) {
  return std::string(LoadStringResource(IDS_CALCULATIONS)) + std::to_string(calculations) +
         LoadStringResource(IDS_TIMES_PRIMES) + std::to_string(primes) +
         LoadStringResource(IDS_PIECES_ELAPSED) + FormatElapsedHundredths(ms) + "\r\n";
}

std::string FormatScore(uint32_t score) {
  return std::string(LoadStringResource(IDS_SCORE)) + std::to_string(score) + "\r\n";
}

std::string FormatAbortLine() { return std::string(LoadStringResource(IDS_ABORTED)) + "\r\n"; }

// The cluster search adds this only when it was not aborted or stopped.
std::string FormatOverflowLine() {
  return std::string(LoadStringResource(IDS_OVERFLOW)) + "\r\n";
}
