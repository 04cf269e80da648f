// zentrovar-cli: the search and the benchmark of the window, in a terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "cli/console_output.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/search_command.h"
#include "cli/usage_text.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine line = ParseCommandLine(args);
  if (!line.error.empty()) {
    const std::string about = line.errorOption.empty() ? "" : line.errorOption + ": ";
    WriteAndFlush(stderr, "zentrovar-cli: " + about + line.error + "\n" + UsageHint());
    return EXIT_STATUS_BAD_INPUT;
  }
  switch (line.command) {
    case CLI_HELP:
      return WriteAndFlush(stdout, HelpText()) ? EXIT_STATUS_OK : EXIT_STATUS_FAILED;
    case CLI_VERSION:
      return WriteAndFlush(stdout, VersionText()) ? EXIT_STATUS_OK : EXIT_STATUS_FAILED;
    case CLI_SEARCH:
      return RunSearchCommand(line.search, stdout, stderr);
    case CLI_BENCH:
      return RunBenchCommand(line.bench, stdout, stderr);
  }
  return EXIT_STATUS_FAILED;
}
