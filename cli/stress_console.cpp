/*
 * Runs the stress command with a pipe as its interrupt channel: the watch gets the write end, the
 * command the read end.
 */
#include "cli/stress_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "console/exit_status.h"
#include "console/interrupt_signal.h"
#include "console/run_environment.h"
#include "stress/stress_command.h"

static_assert(STRESS_EXIT_ERRORS_FOUND == EXIT_STATUS_ERRORS_FOUND, "one status for an error found");

int RunStressOnConsole(const StressOptions& options, std::FILE* out, std::FILE* err) {
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return EXIT_STATUS_FAILED;
  // Before the workers exist: they inherit the signals' block.
  const bool watching = BeginInterruptWatch(wake[1]);
  StressCommandContext context;
  context.out = out;
  context.err = err;
  // If the watch could not begin, the run still goes ahead, with no descriptor to wait on.
  context.interrupt.fd = watching ? wake[0] : -1;
  context.interrupt.take = TakeInterrupt;
  context.version = DescribeBuild().version;
  context.inject = std::getenv("ZENTROVAR_STRESS_INJECT");
  const int status = RunStressCommand(options, context);
  // The watch holds wake[1], so it ends before that descriptor is closed.
  if (watching) EndInterruptWatch();
  close(wake[0]);
  close(wake[1]);
  return status;
}
