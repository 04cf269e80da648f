// zentrovar-cli stress on the console: the stress run (stress/) with the
// command line's interrupt watch, so that Ctrl-C, SIGTERM and SIGHUP end it
// after the units under way, with the summary.
#pragma once

#include <cstdio>

#include "stress/stress_options.h"

// The exit status: 0 no error, 1 a file could not be written or the run
// could not start, 2 a bad CPU list or injection, 3 an error found (also
// after an interrupt), 130 / 143 / 129 interrupted.
int RunStressOnConsole(const StressOptions& options, std::FILE* out, std::FILE* err);
