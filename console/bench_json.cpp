#include "console/bench_json.h"

#include "console/bench_statistics.h"
#include "console/json_writer.h"
#include "jobs/job_host.h"

namespace {

// A number that the system may not know (0): null then.
void WriteKnown(CJsonWriter* json, double value, int fractionDigits) {
  if (value > 0) {
    json->Decimal(value, fractionDigits);
  } else {
    json->Null();
  }
}

void WriteCaches(CJsonWriter* json, const std::vector<CacheDescription>& caches) {
  json->BeginArray();
  for (const CacheDescription& cache : caches) {
    json->BeginObject();
    json->Key("level");
    json->Number(cache.level);
    json->Key("type");
    json->String(cache.type);
    json->Key("size_bytes");
    json->Number(cache.sizeBytes);
    json->Key("shared_by");
    json->Number(cache.sharedBy);
    json->EndObject();
  }
  json->EndArray();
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
  if (comparison.hasScoreRatio) {
    json->Decimal(comparison.scoreRatio, 4);
  } else {
    json->Null();
  }
  json->EndObject();
}

void WriteTestResult(CJsonWriter* json, const BenchTestResult& result) {
  json->BeginObject();
  json->Key("calculations");
  json->Number(result.calculations);
  json->Key("primes");
  json->Number(result.primes);
  json->Key("milliseconds");
  json->Number(result.milliseconds);
  json->Key("seconds");
  json->Decimal(result.seconds, 6);
  json->Key("score_milliseconds");
  json->Number(result.scoredMilliseconds);
  json->Key("calculations_per_second");
  if (result.milliseconds == 0) {
    json->Null();  // too short to time
  } else {
    json->Decimal(CalculationsPerSecond(result.calculations, result.milliseconds), 1);
  }
  json->Key("overflow");
  json->Bool(result.overflow);
  json->Key("cut_by_abort");
  json->Bool(result.cut);
  json->EndObject();
}

// {"mean", "stddev", "median", "min", "max"}; stddev null below two values,
// the whole object null without values.
void WriteSpread(CJsonWriter* json, const Spread& spread, int fractionDigits) {
  if (spread.count == 0) {
    json->Null();
    return;
  }
  json->BeginObject();
  json->Key("mean");
  json->Decimal(spread.mean, fractionDigits);
  json->Key("stddev");
  if (spread.hasDeviation) {
    json->Decimal(spread.deviation, fractionDigits);
  } else {
    json->Null();
  }
  json->Key("median");
  json->Decimal(spread.median, fractionDigits);
  json->Key("min");
  json->Decimal(spread.min, fractionDigits);
  json->Key("max");
  json->Decimal(spread.max, fractionDigits);
  json->EndObject();
}

void WriteStatistics(CJsonWriter* json, const BenchRun& run) {
  json->BeginObject();
  // The figures count the tests that ran to their end; a test cut short by
  // an abort is named here and left out of them.
  json->Key("tests");
  json->Number(CountedTests(run));
  json->Key("cut_tests");
  json->Number(run.results.size() - CountedTests(run));
  json->Key("seconds");
  WriteSpread(json, SpreadOf(TestSeconds(run)), 6);
  json->Key("calculations");
  WriteSpread(json, SpreadOf(TestCalculations(run)), 1);
  json->Key("calculations_per_second");
  WriteSpread(json, SpreadOf(TestRates(run)), 1);
  json->EndObject();
}

void WriteScoreBasis(CJsonWriter* json, const ScoreBasis& basis) {
  json->BeginObject();
  json->Key("unit");
  json->String(basis.unit);
  json->Key("better");
  json->String(basis.smallerIsBetter ? "smaller" : "larger");
  json->Key("figures");
  json->BeginArray();
  for (const uint64_t figure : basis.figures) json->Number(figure);
  json->EndArray();
  json->Key("divisor");
  json->Number(basis.divisor);
  json->Key("rule");
  json->String("floor(sum(figures) / divisor)");
  json->EndObject();
}

void WriteParameters(CJsonWriter* json, const BenchOptions& options, bool withThreads) {
  json->Key("mode");
  json->String(BenchModeName(options.mode));
  json->Key("target");
  json->Number(options.target);
  json->Key("tests");
  json->Number(options.tests);
  json->Key("warmup");
  json->Number(options.warmup);
  json->Key("bits");
  json->Number(options.bits);
  if (withThreads) {
    json->Key("threads");
    json->Number(options.threads);
  }
  json->Key("sync");
  json->Bool(options.sync != 0);
}

}  // namespace

const char* BenchModeName(int mode) {
  switch (mode) {
    case BENCH_PT:
      return "pt";
    case BENCH_TC:
      return "tc";
    default:
      return "ct";
  }
}

bool BenchModeFromName(const std::string& name, int* mode) {
  for (const int candidate : {BENCH_CT, BENCH_PT, BENCH_TC}) {
    if (name == BenchModeName(candidate)) {
      *mode = candidate;
      return true;
    }
  }
  return false;
}

void WriteBenchParameters(CJsonWriter* json, const BenchOptions& options) {
  WriteParameters(json, options, true);
}

void WriteSweepParameters(CJsonWriter* json, const BenchOptions& options) {
  WriteParameters(json, options, false);
  json->Key("sweep_threads");
  json->BeginArray();
  for (const uint32_t threads : options.sweepThreads) json->Number(threads);
  json->EndArray();
}

void WriteMachine(CJsonWriter* json, const MachineDescription& machine) {
  json->BeginObject();
  json->Key("cpu_model");
  json->String(machine.cpuModel);
  json->Key("logical_processors");
  json->Number(machine.logicalProcessors);
  json->Key("physical_cores");
  if (machine.physicalCores > 0) {
    json->Number(machine.physicalCores);
  } else {
    json->Null();
  }
  json->Key("allowed_processors");
  json->Number(machine.allowedProcessors);
  json->Key("isa_features");
  WriteStrings(json, machine.isaFeatures);
  json->Key("base_frequency_mhz");
  WriteKnown(json, machine.baseFrequencyMhz, 1);
  json->Key("current_frequency_mhz");
  WriteKnown(json, machine.currentFrequencyMhz, 1);
  json->Key("caches");
  WriteCaches(json, machine.caches);
  json->Key("search_kernels");
  json->String(machine.searchKernels);
  json->Key("host_name");
  json->String(machine.hostName);
  json->Key("operating_system");
  json->String(machine.operatingSystem);
  json->Key("kernel");
  json->String(machine.kernel);
  json->Key("memory_bytes");
  json->Number(machine.memoryBytes);
  json->EndObject();
}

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

void WriteOrigin(CJsonWriter* json, std::time_t started, const MachineDescription& machine,
                 const BuildDescription& build) {
  json->Key("schema_version");
  json->Number(BENCH_JSON_SCHEMA_VERSION);
  json->Key("program");
  json->String(BENCH_JSON_PROGRAM);
  json->Key("version");
  json->String(build.version);
  json->Key("revision");
  json->String(build.revision);
  json->Key("started_utc");
  json->String(FormatUtcTime(started));
  json->Key("machine");
  WriteMachine(json, machine);
  json->Key("build");
  WriteBuild(json, build);
}

void WriteRunFigures(CJsonWriter* json, const BenchOptions& options, const BenchRun& run) {
  json->Key("results");
  json->BeginArray();
  for (const BenchTestResult& result : run.results) WriteTestResult(json, result);
  json->EndArray();
  json->Key("statistics");
  WriteStatistics(json, run);
  json->Key("cpu_user_seconds");
  json->Decimal(run.userSeconds, 3);
  json->Key("cpu_system_seconds");
  json->Decimal(run.systemSeconds, 3);
  json->Key("elapsed_seconds");
  json->Decimal(run.elapsedSeconds, 3);
  json->Key("aborted");
  json->Bool(run.aborted);
  json->Key("overflow");
  json->Bool(run.overflow);
  // The window shows no score after an abort.
  json->Key("score");
  if (run.aborted) {
    json->Null();
  } else {
    json->Number(run.score);
  }
  json->Key("score_basis");
  WriteScoreBasis(json, ScoreBasisOf(options.mode, options.tests, run));
}

void WriteWarnings(CJsonWriter* json, const std::vector<std::string>& warnings) {
  json->Key("warnings");
  WriteStrings(json, warnings);
}

std::string FormatBenchJson(const BenchOptions& options, const BenchRun& run,
                            const MachineDescription& machine, const BuildDescription& build,
                            const BenchComparison* comparison,
                            const std::vector<std::string>& warnings) {
  CJsonWriter json;
  json.BeginObject();
  WriteOrigin(&json, run.started, machine, build);
  WriteBenchParameters(&json, options);
  json.Key("header");
  json.String(run.header);
  WriteRunFigures(&json, options, run);
  WriteWarnings(&json, warnings);
  if (comparison != nullptr) {
    json.Key("comparison");
    WriteComparison(&json, *comparison);
  }
  json.EndObject();
  return json.Text() + "\n";
}
