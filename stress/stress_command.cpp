/*
 * Checks the options against the machine, builds the plan, runs it and turns the outcome into an
 * exit status. Bad CPUs, a bad injection and output files that cannot be opened end the command
 * before the report begins. The report then observes the run, and its samples feed the chart.
 * Later write failures change the status only if it is still 0.
 */
#include "stress/stress_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "stress/stress_plot.h"
#include "stress/stress_report.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// Lets unique_ptr close the files on every return path; it does not call the deleter for a null
// pointer, so an option left out needs no check.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void Say(std::FILE* err, const std::string& text) {
  std::fputs(("zentrovar-cli: " + text + "\n").c_str(), err);
  std::fflush(err);
}

// Creates a file of ours (--json, --plot) before the run, so that a name
// that cannot be written fails at once.
bool CreateFile(const std::string& path, const char* option, std::FILE* err, File* file) {
  std::FILE* opened = std::fopen(path.c_str(), "w");
  if (opened == nullptr) {
    Say(err, std::string(option) + ": " + path + ": 開けません (" + std::strerror(errno) + ")");
    return false;
  }
  file->reset(opened);
  return true;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

bool ParseStressInject(const std::string& text, int* cpu, uint64_t* unit) {
  const std::string::size_type colon = text.find(':');
  // Without a colon substr takes the whole text, so "3" means CPU 3, unit 1, and "3:2" means unit
  // 2.
  const std::string cpuText = text.substr(0, colon);
  const std::string unitText = colon == std::string::npos ? "1" : text.substr(colon + 1);
  auto digits = [](const std::string& s, std::size_t max) {
    return !s.empty() && s.size() <= max && s.find_first_not_of("0123456789") == std::string::npos;
  };
  // The digit limits keep stoi and stoull from throwing: 4 digits fit an int, 12 fit 64 bits.
  if (!digits(cpuText, 4) || !digits(unitText, 12)) return false;
  *cpu = std::stoi(cpuText);
  *unit = std::stoull(unitText);
  // Unit 0 is refused only here, after both outputs have been written, so callers must not use
  // them on false.
  return *unit >= 1;
}

int RunStressCommand(const StressOptions& options, const StressCommandContext& context) {
  StressPlan plan;
  const std::vector<int> affinity = AffinityCpus();
  plan.cpus = options.cpus.empty() ? affinity : options.cpus;
  for (const int cpu : plan.cpus) {
    if (std::find(affinity.begin(), affinity.end(), cpu) == affinity.end()) {
      Say(context.err, "--cpus: CPU " + std::to_string(cpu) +
                           " はこのプロセスが使える CPU (" + FormatCpuList(affinity) +
                           ") にありません");
      return kExitBadInput;
    }
  }
  // Reached when no CPUs were given and the affinity could not be read.
  if (plan.cpus.empty()) {
    Say(context.err, "使える CPU がありません");
    return kExitFailed;
  }
  StressRunFacts facts;
  facts.program = context.program;
  facts.version = context.version;
  facts.startedUtc = UtcNow();
  std::vector<int> asked = options.workloads;
  if (asked.empty()) {
    for (int w = 0; w < STRESS_WORKLOAD_COUNT; ++w) asked.push_back(w);
  }
  for (const int workload : asked) {
    if (workload == STRESS_IFMA && !StressIfmaAvailable()) {
      // An unavailable IFMA is noted in the report's facts rather than refused. If it was the only
      // workload asked for, the plan stays empty and the check after Begin ends the command.
      facts.skippedWorkloads.push_back(workload);
    } else {
      plan.workloads.push_back(workload);
    }
  }
  if (context.inject != nullptr) {
    if (!ParseStressInject(context.inject, &plan.injectCpu, &plan.injectUnit)) {
      Say(context.err, std::string("ZENTROVAR_STRESS_INJECT: '") + context.inject +
                           "': CPU[:単位] の形 (例: 3 または 3:2) で指定してください");
      return kExitBadInput;
    }
    // An injection on a CPU outside the plan could not take effect, so it is refused as bad input.
    if (std::find(plan.cpus.begin(), plan.cpus.end(), plan.injectCpu) == plan.cpus.end()) {
      Say(context.err, "ZENTROVAR_STRESS_INJECT: CPU " + std::to_string(plan.injectCpu) +
                           " はこの実行の CPU (" + FormatCpuList(plan.cpus) + ") にありません");
      return kExitBadInput;
    }
  }
  plan.mode = options.mode;
  plan.duration = std::chrono::seconds(options.seconds);
  plan.perCpu = std::chrono::seconds(options.perCpuSeconds);
  plan.stopOnError = options.stopOnError;
  plan.telemetryPeriod = context.telemetryPeriod;
  plan.sysRoot = context.sysRoot;

  // Declared before the report, which holds the raw json pointer, so the files are closed only
  // after the report is destroyed.
  File json, plot;
  if (!options.jsonFile.empty() && !CreateFile(options.jsonFile, "--json", context.err, &json)) {
    return kExitFailed;
  }
  if (!options.plotFile.empty() && !CreateFile(options.plotFile, "--plot", context.err, &plot)) {
    return kExitFailed;
  }
  StressReport report(plan, facts, context.out, json.get());
  report.Begin();
  if (plan.workloads.empty()) {
    Say(context.err, "このプロセッサーで実行できる負荷がありません");
    return kExitFailed;
  }
  const StressOutcome outcome = RunStress(plan, &report, context.interrupt);
  int status = 0;
  // Errors found outrank a failure, and a failure outranks a signal: an interrupted run that had
  // found an error returns 3, not 130 (128 + SIGINT's 2).
  if (outcome.errors > 0) {
    status = STRESS_EXIT_ERRORS_FOUND;
  } else if (!outcome.failure.empty()) {
    status = kExitFailed;
  } else if (outcome.signal != 0) {
    status = 128 + outcome.signal;
  }
  if (plot) {
    const std::string svg = StressPlotSvg(
        report.Samples(), plan.cpus, "ストレステスト: 単位/秒と周波数",
        "CPU " + FormatCpuList(plan.cpus) + "、" +
            (plan.mode == STRESS_MODE_CYCLE ? "cycle" : "all") + "、" + facts.startedUtc);
    // fputs may only fill the buffer, so a full disk can first show at the flush.
    if (std::fputs(svg.c_str(), plot.get()) < 0 || std::fflush(plot.get()) != 0) {
      Say(context.err, "--plot: " + options.plotFile + ": 書き込みに失敗しました");
      if (status == 0) status = kExitFailed;
    }
  }
  // Comes after the chart, so that the status reported includes a failure to write it.
  report.End(outcome, status);
  // Asked after End, so that End's own writes count too.
  if (!report.WritesOk()) {
    Say(context.err, "報告の書き込みに失敗しました");
    if (status == 0) status = kExitFailed;
  }
  return status;
}
