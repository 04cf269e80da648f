// The exit statuses of zentrovar-cli.
#pragma once

enum ExitStatus {
  EXIT_STATUS_OK = 0,
  EXIT_STATUS_FAILED = 1,       // a file or stream could not be written, a job could not run
  EXIT_STATUS_BAD_INPUT = 2,    // an option or its value was rejected
  EXIT_STATUS_INTERRUPTED = 130,  // Ctrl-C aborted the job (128 + SIGINT)
};
