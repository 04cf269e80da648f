// The exit statuses of zentrovar-cli.
#pragma once

enum ExitStatus {
  EXIT_STATUS_OK = 0,
  EXIT_STATUS_FAILED = 1,       // a file or stream could not be written, a job could not run
  EXIT_STATUS_BAD_INPUT = 2,    // an option or its value was rejected
  EXIT_STATUS_ERRORS_FOUND = 3,  // stress: a result was wrong
  // Ctrl-C aborted the job (128 + SIGINT); SIGTERM and SIGHUP give 128 plus
  // their number (InterruptedExitStatus).
  EXIT_STATUS_INTERRUPTED = 130,
};
