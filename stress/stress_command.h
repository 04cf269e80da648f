// zentrovar-cli stress, below the command line: from the checked options to
// the exit status (0 no error, 1 a file could not be written or the run
// could not start, 2 a bad CPU list or injection, 3 an error found, 128 +
// the signal after an interrupt).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "stress/stress_options.h"
#include "stress/stress_run.h"

inline constexpr int STRESS_EXIT_ERRORS_FOUND = 3;

struct StressCommandContext {
  std::FILE* out = stdout;  // the report's lines
  std::FILE* err = stderr;  // messages
  StressInterrupt interrupt;
  std::string program = "zentrovar-cli";
  std::string version;
  // ZENTROVAR_STRESS_INJECT's value, "CPU[:UNIT]"; null when unset.
  const char* inject = nullptr;
  std::chrono::milliseconds telemetryPeriod{5000};
  std::string sysRoot;
};

int RunStressCommand(const StressOptions& options, const StressCommandContext& context);

// "CPU[:UNIT]" (UNIT from 1, default 1); false for anything else.
bool ParseStressInject(const std::string& text, int* cpu, uint64_t* unit);
