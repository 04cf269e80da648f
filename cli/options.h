// The command line of zentrovar-cli: which command runs and with what
// values. Every value is checked against the range of the page field it
// stands for, with that page's message; what no page field has (a word
// instead of a list item, an unknown option) gets a message of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum CliCommand { CLI_SEARCH, CLI_BENCH, CLI_HELP, CLI_VERSION };

// A search; the defaults are the Search page's built-in defaults.
struct SearchOptions {
  std::string start;
  uint32_t count;
  int oddOnly;
  uint32_t threads;
  int accuracy;    // 0 low, 1 medium, 2 high; the job runs accuracy + 4 rounds
  int outputMode;  // an OutputMode
  std::string file;  // for OUTPUT_FILE_NEW and OUTPUT_FILE_APPEND
  SearchOptions();
};

// A benchmark run; the defaults are the Benchmark page's built-in defaults.
struct BenchOptions {
  int mode;         // a BenchMode
  uint32_t target;  // calculations, primes or seconds by mode
  uint32_t tests;   // 0: until interrupted
  uint32_t bits;
  uint32_t threads;
  int sync;
  bool json;
  BenchOptions();
};

struct CommandLine {
  CliCommand command = CLI_HELP;
  SearchOptions search;
  BenchOptions bench;
  // Empty when the command line is valid. Otherwise the message to show and
  // the option it is about ("" when it concerns the command line as such).
  std::string error;
  std::string errorOption;
};

// Parses the arguments after the program name. The first error ends the
// parse; the target of a benchmark is range-checked once the mode is known,
// since its range depends on the mode. A later option overrides an earlier
// one of the same kind. "--name=value" and "--name value" are both accepted.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
