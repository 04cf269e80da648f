#include "cli/prime_query_command.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/neighbour_primes.h"
#include "cli/prime_decision.h"
#include "console/console_output.h"
#include "console/exit_status.h"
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

}  // namespace

int RunIsPrimeCommand(const PrimeQueryOptions& options, std::FILE* out, std::FILE* err) {
  bool allPrime = true;
  for (const std::string& number : options.numbers) {
    std::string line = number + ": ";
    switch (DecidePrime(number, Rounds(options))) {
      case VERDICT_PRIME:
        line += "素数";
        break;
      case VERDICT_PROBABLE_PRIME:
        line += "素数 (確率的な判定: " + AccuracyText(options) + ")";
        break;
      case VERDICT_COMPOSITE:
        line += "合成数";
        allPrime = false;
        break;
      case VERDICT_NEITHER:
        line += "素数でも合成数でもない";
        allPrime = false;
        break;
    }
    if (!WriteAndFlush(out, line + "\n")) return WriteFailure(err);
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
