#include "cli/prime_query_command.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/number_expression.h"
#include "cli/neighbour_primes.h"
#include "cli/nth_prime.h"
#include "cli/prime_decision.h"
#include "console/candidate_range.h"
#include "console/console_output.h"
#include "console/exit_status.h"
#include "console/terminal_text.h"
#include "jobs/job_limits.h"

namespace {

// Accuracy 2 (high) gives 6 rounds.
int Rounds(const PrimeQueryOptions& options) { return options.accuracy + SEARCH_ROUNDS_BASE; }

// "BPSW、精度 low、Miller-Rabin 4 回": the base-2 strong test and the strong
// Lucas test, then the rounds.
std::string AccuracyText(const PrimeQueryOptions& options) {
  return std::string("BPSW、精度 ") + AccuracyName(options.accuracy) + "、Miller-Rabin " +
         std::to_string(Rounds(options)) + " 回";
}

void Report(std::FILE* err, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + message + "\n");
}

// Reads errno, so it must be called straight after the failed write, before another call can
// change it.
int WriteFailure(std::FILE* err) {
  Report(err, std::string("標準出力: 書き込みに失敗しました (") + std::strerror(errno) + ")");
  return EXIT_STATUS_FAILED;
}

// The answer line of one number ("N: 素数" ...); *prime false when it is not.
std::string AnswerLine(const std::string& number, const PrimeQueryOptions& options, bool* prime) {
  std::string line = number + ": ";
  *prime = true;
  switch (DecidePrime(number, Rounds(options))) {
    case VERDICT_PRIME:
      line += "素数";
      break;
    case VERDICT_PROBABLE_PRIME:
      line += "素数 (確率的な判定: " + AccuracyText(options) + ")";
      break;
    case VERDICT_COMPOSITE:
      line += "合成数";
      *prime = false;
      break;
    case VERDICT_NEITHER:
      line += "素数でも合成数でもない";
      *prime = false;
      break;
  }
  return line + "\n";
}

// Reads one line of in into *line, without its "\n" (and a "\r" before
// it); false at the end of in. A line longer than any number or expression
// is kept only to its first INPUT_LINE_MAX_BYTES + 1 bytes.
constexpr std::size_t INPUT_LINE_MAX_BYTES = NUMBER_EXPRESSION_MAX_CHARS;
bool ReadInputLine(std::FILE* in, std::string* line) {
  line->clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() <= INPUT_LINE_MAX_BYTES) line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

// The line without the spaces and tabs around it.
std::string Trimmed(const std::string& line) {
  const std::string::size_type first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// isprime's numbers from in, one a line, answered as each is read (so that
// a pipe gets its answers as it goes). A line that is no number is said on
// err with its line number, and the others are still answered.
int AnswerInputLines(const PrimeQueryOptions& options, std::FILE* in, std::FILE* out,
                     std::FILE* err) {
  bool allPrime = true, badLine = false;
  std::string line;
  for (uint64_t lineNumber = 1; ReadInputLine(in, &line); ++lineNumber) {
    const std::string text = Trimmed(line);
    if (text.empty()) continue;
    std::string digits, message;
    if (!ReadPrimeQueryNumber(text, &digits, &message)) {
      Report(err, "標準入力 " + std::to_string(lineNumber) + " 行目: '" + TerminalText(text) +
                      "': " + message);
      badLine = true;
      continue;
    }
    bool prime = false;
    if (!WriteAndFlush(out, AnswerLine(digits, options, &prime))) return WriteFailure(err);
    allPrime = allPrime && prime;
  }
  if (std::ferror(in)) {
    Report(err, std::string("標準入力: 読み込みに失敗しました (") + std::strerror(errno) + ")");
    return EXIT_STATUS_FAILED;
  }
  if (badLine) return EXIT_STATUS_BAD_INPUT;
  return allPrime ? EXIT_STATUS_OK : EXIT_STATUS_FAILED;
}

}  // namespace

int RunIsPrimeCommand(const PrimeQueryOptions& options, std::FILE* in, std::FILE* out,
                      std::FILE* err) {
  if (options.readInput) return AnswerInputLines(options, in, out, err);
  bool allPrime = true;
  for (const std::string& number : options.numbers) {
    bool prime = false;
    if (!WriteAndFlush(out, AnswerLine(number, options, &prime))) return WriteFailure(err);
    allPrime = allPrime && prime;
  }
  return allPrime ? EXIT_STATUS_OK : EXIT_STATUS_FAILED;
}

int RunNeighbourCommand(const PrimeQueryOptions& options, bool after, std::FILE* out,
                        std::FILE* err) {
  // Needs a non-empty list; the parser's rule of exactly one number for next and prev provides it.
  const std::string& number = options.numbers.front();
  NeighbourSearch search;
  search.count = options.count;
  search.threads = options.threads;
  search.rounds = Rounds(options);
  std::vector<std::string> primes;
  std::string error;
  const bool ran = after ? FindPrimesAfter(number, search, &primes, &error)
                         : FindPrimesBefore(number, search, &primes, &error);
  if (!ran) {
    Report(err, error);
    return EXIT_STATUS_FAILED;
  }
  std::string text;
  bool probable = false;
  for (const std::string& prime : primes) {
    text += prime + "\n";
    // One prime at or above the bound is enough for the note, which is then given once for the
    // whole list.
    probable = probable || !IsBelowExactBound(prime);
  }
  if (!WriteAndFlush(out, text)) return WriteFailure(err);
  if (probable) {
    Report(err, "注: " + ExactBoundText() + " 以上の素数は確率的な判定です (" +
                    AccuracyText(options) + ")");
  }
  // Checked after the output, so a short list is still printed. With prev 10 and a count of 5, out
  // gets 7, 5, 3 and 2, then err says there are only 4.
  if (primes.size() < options.count) {
    const std::string found =
        primes.empty() ? "はありません" : "は " + std::to_string(primes.size()) + " 個しかありません";
    Report(err, after ? "2^1024 - 1 以下に、より大きい素数" + found
                      : "より小さい素数" + found);
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}

namespace {

// digits (0 .. 2^1024 - 1) as a 64-bit number; false when it is larger.
bool ToUint64(const std::string& digits, uint64_t* value) {
  *value = 0;
  for (const char digit : digits) {
    const uint64_t d = static_cast<uint64_t>(digit - '0');
    if (*value > (~uint64_t(0) - d) / 10) return false;
    *value = *value * 10 + d;
  }
  return true;
}

}  // namespace

int RunNthCommand(const PrimeQueryOptions& options, std::FILE* out, std::FILE* err) {
  uint64_t n = 0, start = 0;
  if (!ToUint64(options.numbers.front(), &n) || n == 0) {
    Report(err, "'" + TerminalText(options.numbers.front()) +
                    "': 1 から 2^64 - 1 までの整数で指定してください。");
    return EXIT_STATUS_BAD_INPUT;
  }
  std::string found;
  // From start and before 2^64, the sieve's counts; what lies beyond is
  // the engine's, one prime at a time.
  uint64_t remaining = n;
  std::string after;  // the engine searches above this number
  if (ToUint64(options.start, &start)) {
    uint64_t prime = 0, belowTop = 0;
    bool outOfMemory = false;
    if (FindNthPrime(start, n, options.threads, &prime, &belowTop, &outOfMemory)) {
      found = std::to_string(prime);
    } else if (outOfMemory) {
      Report(err, "メモリが足りません");
      return EXIT_STATUS_FAILED;
    } else {
      remaining = n - belowTop;
      after = "18446744073709551615";
    }
  } else {
    after = SubtractDecimal(options.start, "1");
  }
  if (found.empty()) {
    if (remaining > PRIME_QUERY_COUNT_MAX) {
      Report(err, "2^64 以上では " + std::to_string(PRIME_QUERY_COUNT_MAX) +
                      " 番目までの素数しか数えられません");
      return EXIT_STATUS_BAD_INPUT;
    }
    NeighbourSearch search;
    search.count = static_cast<uint32_t>(remaining);
    search.threads = options.threads;
    search.rounds = Rounds(options);
    std::vector<std::string> primes;
    std::string error;
    if (!FindPrimesAfter(after, search, &primes, &error)) {
      Report(err, error);
      return EXIT_STATUS_FAILED;
    }
    if (primes.size() < remaining) {
      Report(err, "2^1024 - 1 以下に、その番目の素数はありません");
      return EXIT_STATUS_FAILED;
    }
    found = primes.back();
    if (!IsBelowExactBound(found)) {
      Report(err, "注: " + ExactBoundText() + " 以上の素数は確率的な判定です (" +
                      AccuracyText(options) + ")");
    }
  }
  if (!WriteAndFlush(out, found + "\n")) return WriteFailure(err);
  return EXIT_STATUS_OK;
}
