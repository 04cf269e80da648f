// The --json object of a benchmark run: the parameters and results, and
// where they came from (program, build, machine, start time).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "console/bench_baseline.h"
#include "console/bench_options.h"
#include "console/bench_run.h"
#include "console/json_writer.h"
#include "console/run_environment.h"

// What identifies our objects: "program" and "schema_version". The version
// goes up whenever a member changes meaning or type or goes away.
inline constexpr const char* BENCH_JSON_PROGRAM = "zentrovar-cli";
inline constexpr int BENCH_JSON_SCHEMA_VERSION = 1;

// "ct", "pt", "tc".
const char* BenchModeName(int mode);
// The BenchMode of such a name; false for any other text.
bool BenchModeFromName(const std::string& name, int* mode);

// The run's parameters as members of the object json has open: "mode",
// "target", "tests", "bits", "threads", "sync".
void WriteBenchParameters(CJsonWriter* json, const BenchOptions& options);
// The same without "threads", and "sweep_threads": the list of a sweep.
void WriteSweepParameters(CJsonWriter* json, const BenchOptions& options);

// The "machine" and "build" objects, as values.
void WriteMachine(CJsonWriter* json, const MachineDescription& machine);
void WriteBuild(CJsonWriter* json, const BuildDescription& build);

// What identifies a result as members of the open object: "schema_version",
// "program", "version", "revision", "started_utc", "machine", "build".
void WriteOrigin(CJsonWriter* json, std::time_t started, const MachineDescription& machine,
                 const BuildDescription& build);

// What a run measured as members of the open object: "results" (per test),
// "statistics", "cpu_user_seconds", "cpu_system_seconds", "elapsed_seconds",
// "aborted", "overflow", "score" and "score_basis"; the mode and number of
// tests are options'.
void WriteRunFigures(CJsonWriter* json, const BenchOptions& options, const BenchRun& run);

// "warnings": an array of strings.
void WriteWarnings(CJsonWriter* json, const std::vector<std::string>& warnings);

// One compact object and "\n". comparison, when not null, adds the
// "comparison" member of a run against a baseline.
std::string FormatBenchJson(const BenchOptions& options, const BenchRun& run,
                            const MachineDescription& machine, const BuildDescription& build,
                            const BenchComparison* comparison,
                            const std::vector<std::string>& warnings);
