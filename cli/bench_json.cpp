/*
 * Builds the text of one JSON object from a benchmark run, its options and the machine and build
 * it ran on. FormatBenchJson owns the single CJsonWriter and passes it to the helpers, so the
 * order of calls is the order of the output. Each key has to be followed by its value, and each
 * Begin by its End. The mode names are mapped both ways here, so text and constant stay in step.
 */
#include "cli/bench_json.h"

#include "cli/json_writer.h"
#include "jobs/job_host.h"

namespace {

// Writes only a value: the caller has to write the key first, as FormatBenchJson does with
// "machine".
void WriteMachine(CJsonWriter* json, const MachineDescription& machine) {
  json->BeginObject();
  json->Key("cpu_model");
  json->String(machine.cpuModel);
  json->Key("logical_processors");
  json->Number(machine.logicalProcessors);
  json->Key("isa_features");
  json->BeginArray();
  for (const std::string& feature : machine.isaFeatures) json->String(feature);
  json->EndArray();
  json->Key("kernel");
  json->String(machine.kernel);
  json->Key("memory_bytes");
  json->Number(machine.memoryBytes);
  json->EndObject();
}

// The version and revision of build are left out here because FormatBenchJson puts them at the top
// level.
void WriteBuild(CJsonWriter* json, const BuildDescription& build) {
  json->BeginObject();
  json->Key("compiler");
  json->String(build.compiler);
  json->Key("flags");
  json->String(build.flags);
  json->Key("build_type");
  json->String(build.buildType);
  json->EndObject();
}

void WriteStrings(CJsonWriter* json, const std::vector<std::string>& texts) {
  json->BeginArray();
  for (const std::string& text : texts) json->String(text);
  json->EndArray();
}

void WriteComparison(CJsonWriter* json, const BenchComparison& comparison) {
  json->BeginObject();
  json->Key("parameter_changes");
  WriteStrings(json, comparison.parameterChanges);
  json->Key("machine_changes");
  WriteStrings(json, comparison.machineChanges);
  json->Key("test_ratios");
  json->BeginArray();
  for (const double ratio : comparison.testRatios) json->Decimal(ratio, 4);
  json->EndArray();
  json->Key("score_ratio");
  // The key is written either way, so a reader tells a ratio that could not be formed by its null,
  // not by a missing key.
  if (comparison.hasScoreRatio) {
    json->Decimal(comparison.scoreRatio, 4);
  } else {
    json->Null();
  }
  json->EndObject();
}

}  // namespace

const char* BenchModeName(int mode) {
  switch (mode) {
    case BENCH_PT:
      return "pt";
    case BENCH_TC:
      return "tc";
    // BENCH_CT lands here, and so does any value that is no known mode.
    default:
      return "ct";
  }
}

// Searches with BenchModeName itself, so a name read back is the one written. The match is exact:
// "PT" is not found. On false, *mode keeps its old value.
bool BenchModeFromName(const std::string& name, int* mode) {
  for (const int candidate : {BENCH_CT, BENCH_PT, BENCH_TC}) {
    if (name == BenchModeName(candidate)) {
      *mode = candidate;
      return true;
    }
  }
  return false;
}

// Opens no object of its own: the six keys go into whichever object the caller has open, in
// FormatBenchJson the outermost one.
void WriteBenchParameters(CJsonWriter* json, const BenchOptions& options) {
  json->Key("mode");
  json->String(BenchModeName(options.mode));
  json->Key("target");
  json->Number(options.target);
  json->Key("tests");
  json->Number(options.tests);
  json->Key("bits");
  json->Number(options.bits);
  json->Key("threads");
  json->Number(options.threads);
  json->Key("sync");
  json->Bool(options.sync != 0);
}

std::string FormatBenchJson(const BenchOptions& options, const BenchRun& run,
                            const MachineDescription& machine, const BuildDescription& build,
                            const BenchComparison* comparison) {
  CJsonWriter json;
  json.BeginObject();
  json.Key("schema_version");
  json.Number(BENCH_JSON_SCHEMA_VERSION);
  json.Key("program");
  json.String(BENCH_JSON_PROGRAM);
  json.Key("version");
  json.String(build.version);
  json.Key("revision");
  json.String(build.revision);
  json.Key("started_utc");
  json.String(FormatUtcTime(run.started));
  json.Key("machine");
  WriteMachine(&json, machine);
  json.Key("build");
  WriteBuild(&json, build);
  WriteBenchParameters(&json, options);
  json.Key("header");
  json.String(run.header);
  json.Key("results");
  json.BeginArray();
  for (const BenchTestResult& result : run.results) {
    json.BeginObject();
    json.Key("calculations");
    json.Number(result.calculations);
    json.Key("primes");
    json.Number(result.primes);
    json.Key("milliseconds");
    json.Number(result.milliseconds);
    json.Key("calculations_per_second");
    // A rate over zero milliseconds has no finite value; the count and the time are still written.
    if (result.milliseconds == 0) {
      json.Null();  // too short to time
    } else {
      json.Decimal(CalculationsPerSecond(result.calculations, result.milliseconds), 1);
    }
    json.Key("overflow");
    json.Bool(result.overflow);
    json.EndObject();
  }
  json.EndArray();
  json.Key("aborted");
  json.Bool(run.aborted);
  json.Key("overflow");
  json.Bool(run.overflow);
  // The window shows no score after an abort.
  json.Key("score");
  if (run.aborted) {
    json.Null();
  } else {
    json.Number(run.score);
  }
  // Without a baseline the key is absent altogether, unlike "score", which stays as null.
  if (comparison != nullptr) {
    json.Key("comparison");
    WriteComparison(&json, *comparison);
  }
  json.EndObject();
  return json.Text() + "\n";
}
