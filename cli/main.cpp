// zentrovar-cli: the search and the benchmark of the window, in a terminal,
// and direct answers to prime questions.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "cli/options.h"
#include "cli/prime_query_command.h"
#include "cli/search_command.h"
#include "cli/stress_console.h"
#include "cli/usage_text.h"
#include "console/console_output.h"
#include "console/exit_status.h"
#include "console/search_kernel.h"

namespace {

// --help and --version: a failed write (a full disk, a closed pipe with
// SIGPIPE ignored) is said on standard error, as the GNU tools do.
int PrintText(const std::string& text) {
  if (WriteAndFlush(stdout, text)) return EXIT_STATUS_OK;
  const int error = errno;
  WriteAndFlush(stderr, std::string("zentrovar-cli: 標準出力: 書き込みに失敗しました (") +
                            std::strerror(error) + ")\n");
  return EXIT_STATUS_FAILED;
}

// A --kernel on the command line is the family that runs: the
// environment's is then not used, and nothing is said of it.
bool NamesItsKernel(const CommandLine& line) {
  return (line.command == CLI_SEARCH && line.search.kernel >= 0) ||
         (line.command == CLI_BENCH && line.bench.kernel >= 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine line = ParseCommandLine(args);
  if (!line.error.empty()) {
    const std::string about = line.errorOption.empty() ? "" : line.errorOption + ": ";
    WriteAndFlush(stderr, "zentrovar-cli: " + about + line.error + "\n" + UsageHint());
    return EXIT_STATUS_BAD_INPUT;
  }
  // An unknown or unavailable family in the environment falls back to the
  // fastest, as the library does; the user hears of it, as of a bad
  // --kernel (which is refused instead).
  if (line.command != CLI_HELP && line.command != CLI_VERSION && !NamesItsKernel(line)) {
    const std::string warning = KernelEnvironmentWarning(std::getenv("ZENTROVAR_KERNEL"));
    if (!warning.empty()) WriteAndFlush(stderr, "zentrovar-cli: 警告: " + warning + "\n");
  }
  switch (line.command) {
    case CLI_HELP:
      return PrintText(HelpText());
    case CLI_VERSION:
      return PrintText(VersionText());
    case CLI_SEARCH:
      return RunSearchCommand(line.search, stdout, stderr);
    case CLI_BENCH:
      return RunBenchCommand(line.bench, stdout, stderr);
    case CLI_ISPRIME:
      return RunIsPrimeCommand(line.query, stdin, stdout, stderr);
    case CLI_NEXT:
    case CLI_PREV:
      return RunNeighbourCommand(line.query, line.command == CLI_NEXT, stdout, stderr);
    case CLI_NTH:
      return RunNthCommand(line.query, stdout, stderr);
    case CLI_STRESS:
      return RunStressOnConsole(line.stress, stdout, stderr);
  }
  return EXIT_STATUS_FAILED;
}
