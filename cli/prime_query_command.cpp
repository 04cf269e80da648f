#include "cli/prime_query_command.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/number_expression.h"
#include "cli/neighbour_primes.h"
#include "cli/prime_decision.h"
#include "console/console_output.h"
#include "console/exit_status.h"
#include "console/terminal_text.h"
#include "jobs/job_limits.h"

namespace {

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
    probable = probable || !IsBelowExactBound(prime);
  }
  if (!WriteAndFlush(out, text)) return WriteFailure(err);
  if (probable) {
    Report(err, "注: " + ExactBoundText() + " 以上の素数は確率的な判定です (" +
                    AccuracyText(options) + ")");
  }
  if (primes.size() < options.count) {
    const std::string found =
        primes.empty() ? "はありません" : "は " + std::to_string(primes.size()) + " 個しかありません";
    Report(err, after ? "2^1024 - 1 以下に、より大きい素数" + found
                      : "より小さい素数" + found);
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}
