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

enum CliCommand {
  CLI_SEARCH,
  CLI_BENCH,
  CLI_ISPRIME,
  CLI_NEXT,
  CLI_PREV,
  CLI_HELP,
  CLI_VERSION,
  CLI_STRESS,
};

// "low", "medium", "high": the words of --accuracy, by accuracy.
const char* AccuracyName(int accuracy);

// isprime, next and prev.
struct PrimeQueryOptions {
  // The numbers asked about, digits only without leading zeros, each at most
  // 2^1024 - 1; next and prev take exactly one.
  std::vector<std::string> numbers;
  uint32_t count;  // next, prev: how many primes (1 .. PRIME_QUERY_COUNT_MAX)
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

// Parses the arguments after the program name. The first error ends the
// parse; the target of a benchmark is range-checked once the mode is known,
// since its range depends on the mode. A later option overrides an earlier
// one of the same kind. "--name=value" and "--name value" are both accepted;
// "--" ends the options, and every argument after it is an operand (so
// "--help" there is no request for help).
CommandLine ParseCommandLine(const std::vector<std::string>& args);
