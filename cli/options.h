// The command line of zentrovar-cli: which command runs and with what
// values. Every value is checked against the range of the page field it
// stands for, with that page's message; what no page field has (a word
// instead of a list item, an unknown option) gets a message of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most parts a range is split into (--part K/N, ranks of a cluster run).
inline constexpr uint32_t SEARCH_PART_MAX = 100000;

// The most primes next and prev give at once (--count); a longer list is a
// search's work.
inline constexpr uint32_t PRIME_QUERY_COUNT_MAX = 100000;

// The most untimed tests --warmup runs before a benchmark.
inline constexpr uint32_t BENCH_WARMUP_MAX = 100;

enum CliCommand { CLI_SEARCH, CLI_BENCH, CLI_ISPRIME, CLI_NEXT, CLI_PREV, CLI_HELP, CLI_VERSION };

// How a search shows its progress on standard error (--progress).
enum ProgressStyle {
  PROGRESS_AUTO,  // a line redrawn once a second, when standard error is a terminal
  PROGRESS_NONE,
  PROGRESS_JSON,  // one JSON object per line once a second, terminal or not
};

// A search; the defaults are the Search page's built-in defaults.
struct SearchOptions {
  std::string start;
  uint32_t count;
  int oddOnly;
  uint32_t threads;
  int accuracy;    // 0 low, 1 medium, 2 high; the job runs accuracy + 4 rounds
  int outputMode;  // an OutputMode
  std::string file;  // for OUTPUT_FILE_NEW and OUTPUT_FILE_APPEND
  // A closed range [start, end) instead of count candidates; "" for none.
  std::string end;
  bool countGiven;  // --count was given (it excludes --end)
  bool closed;      // --closed: every prime among the first count candidates
  // --part K/N: only the K-th of N contiguous parts of the range; 1/1 is all.
  uint32_t part;
  uint32_t parts;
  // --resume: go on after the last prime of the --append file.
  bool resume;
  // --report: the JSON report written at the end; "" for none.
  std::string reportFile;
  int progress;  // a ProgressStyle
  int kernel;    // --kernel: an MwKernelFamily; -1 for the default family
  SearchOptions();
};

// The benchmark parameters that the command line gave, as bits of
// BenchOptions::given: a baseline's parameters fill in the others.
enum BenchParameter {
  BENCH_GIVEN_MODE = 1,
  BENCH_GIVEN_TARGET = 2,
  BENCH_GIVEN_TESTS = 4,
  BENCH_GIVEN_BITS = 8,
  BENCH_GIVEN_THREADS = 16,
  BENCH_GIVEN_SYNC = 32,
};

// A benchmark run; the defaults are the Benchmark page's built-in defaults.
struct BenchOptions {
  int mode;         // a BenchMode
  uint32_t target;  // calculations, primes or seconds by mode
  uint32_t tests;   // 0: until interrupted
  uint32_t warmup;  // --warmup: untimed tests before the timed ones
  uint32_t bits;
  uint32_t threads;
  int sync;
  bool json;
  bool csv;        // --csv: a sweep's table as CSV
  unsigned given;  // BenchParameter bits
  std::string compareFile;             // --compare: a saved --json result
  std::vector<uint32_t> sweepThreads;  // --sweep-threads: one run per count
  std::string plotFile;                // --plot: the sweep's chart
  int kernel;                          // --kernel, as for a search
  BenchOptions();
};

// "low", "medium", "high": the words of --accuracy, by accuracy.
const char* AccuracyName(int accuracy);

// The range and default of the benchmark target that belongs to mode.
void BenchTargetField(int mode, uint32_t* min, uint32_t* max, uint32_t* fallback);

// isprime, next and prev.
struct PrimeQueryOptions {
  // The numbers asked about, digits only without leading zeros, each at most
  // 2^1024 - 1; next and prev take exactly one.
  std::vector<std::string> numbers;
  // isprime with no number or "-": the numbers come from standard input, one
  // a line, in the same forms.
  bool readInput;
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
