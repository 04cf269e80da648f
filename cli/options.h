// The command line of zentrovar-cli: which command runs and with what
// values. Every value is checked against the range of the page field it
// stands for, with that page's message; what no page field has (a word
// instead of a list item, an unknown option) gets a message of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/bench_options.h"
#include "console/search_options.h"
#include "stress/stress_options.h"

// The most primes next and prev give at once (--count); a longer list is a
// search's work.
inline constexpr uint32_t PRIME_QUERY_COUNT_MAX = 100000;

// The most untimed tests --warmup runs before a benchmark.
inline constexpr uint32_t BENCH_WARMUP_MAX = 100;

enum CliCommand {
  CLI_SEARCH,
  CLI_BENCH,
  CLI_ISPRIME,
  CLI_NEXT,
  CLI_PREV,
  CLI_HELP,
  CLI_VERSION,
  CLI_STRESS,
  CLI_NTH,
};

// "low", "medium", "high": the words of --accuracy, by accuracy.
const char* AccuracyName(int accuracy);

// isprime, next, prev and nth.
struct PrimeQueryOptions {
  // The numbers asked about, digits only without leading zeros, each at most
  // 2^1024 - 1; next and prev take exactly one.
  std::vector<std::string> numbers;
  // isprime with no number or "-": the numbers come from standard input, one
  // a line, in the same forms.
  bool readInput;
  uint32_t count;  // next, prev: how many primes (1 .. PRIME_QUERY_COUNT_MAX)
  std::string start;  // nth: the count starts here (digits, at most 2^1024 - 1)
  int accuracy;    // as a search's: accuracy + 4 Miller-Rabin rounds above the exact bound
  uint32_t threads;
  PrimeQueryOptions();
};

struct CommandLine {
  CliCommand command = CLI_HELP;
  SearchOptions search;
  BenchOptions bench;
  PrimeQueryOptions query;
  StressOptions stress;
  // Empty when the command line is valid. Otherwise the message to show and
  // the option it is about ("" when it concerns the command line as such).
  std::string error;
  std::string errorOption;
};

// A number of isprime, next or prev, as digits or as an expression (2^64,
// 1e9): true with its digits, without leading zeros, when it is at most
// 2^1024 - 1; false with the message saying why not.
bool ReadPrimeQueryNumber(const std::string& text, std::string* digits, std::string* message);

// Parses the arguments after the program name. The first error ends the
// parse; the target of a benchmark is range-checked once the mode is known,
// since its range depends on the mode. A later option overrides an earlier
// one of the same kind. "--name=value" and "--name value" are both accepted;
// "--" ends the options, and every argument after it is an operand (so
// "--help" there is no request for help).
CommandLine ParseCommandLine(const std::vector<std::string>& args);
