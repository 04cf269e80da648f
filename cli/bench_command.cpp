#include "cli/bench_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/bench_baseline.h"
#include "cli/bench_json.h"
#include "cli/bench_run.h"
#include "cli/console_output.h"
#include "cli/exit_status.h"
#include "cli/interrupt_signal.h"
#include "cli/page_messages.h"
#include "cli/run_environment.h"
#include "cli/sweep_plot.h"
#include "cli/thread_sweep.h"
#include "jobs/report_format.h"
#include "resources/string_table.h"

namespace {

void ReportFailure(std::FILE* err, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + message + "\n");
}

bool ReadTextFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return !in.bad();
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// The end of a run: the status, with the messages a failure needs.
int RunStatus(const BenchRun& run, bool writeFailed, std::FILE* err) {
  if (writeFailed) ReportFailure(err, "標準出力: 書き込みに失敗しました");
  if (run.interrupted) return InterruptedExitStatus();
  if (writeFailed) return EXIT_STATUS_FAILED;
  if (run.engineFailed) {
    ReportFailure(err, "ワーカースレッドを開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (run.startFailed) {
    // No memory for the run: the engine's error flag stays 0.
    ReportFailure(err, LoadStringResource(IDS_JOB_START_FAILED));
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}

// Reads --compare's file into baseline and takes over its parameters.
// Returns EXIT_STATUS_OK or the status to end with.
int LoadBaseline(BenchOptions* options, BenchBaseline* baseline, std::FILE* err) {
  const std::string& path = options->compareFile;
  std::string text;
  if (!ReadTextFile(path, &text)) {
    ReportFailure(err, path + ": " + std::strerror(errno));
    return EXIT_STATUS_FAILED;
  }
  std::string message;
  if (ParseBaseline(text, baseline, &message) != BASELINE_OK) {
    ReportFailure(err, "--compare: " + path + ": " + message);
    return EXIT_STATUS_BAD_INPUT;
  }
  ApplyBaselineParameters(*baseline, options);
  // A target given for another mode than the baseline's is checked again.
  uint32_t min = 0, max = 0, fallback = 0;
  BenchTargetField(options->mode, &min, &max, &fallback);
  if (options->target < min || options->target > max) {
    ReportFailure(err, "--target: " + IntegerRangeMessage(min, max));
    return EXIT_STATUS_BAD_INPUT;
  }
  return EXIT_STATUS_OK;
}

int RunSingle(const BenchOptions& options, const BenchBaseline* baseline, std::FILE* out,
              std::FILE* err) {
  BenchRun run;
  std::string errorText;
  if (!RunBenchmark(options, options.json ? nullptr : out, &run, &errorText)) {
    ReportFailure(err, errorText);
    return EXIT_STATUS_FAILED;
  }
  const MachineDescription machine = DescribeMachine();
  BenchComparison comparison;
  if (baseline != nullptr) comparison = CompareWithBaseline(*baseline, options, run, machine);
  bool writeFailed = run.writeFailed;
  if (options.json) {
    const std::string text = FormatBenchJson(options, run, machine, DescribeBuild(),
                                             baseline != nullptr ? &comparison : nullptr);
    writeFailed = !WriteAndFlush(out, text) || writeFailed;
  } else if (baseline != nullptr) {
    // After Ctrl-C too: the finished tests still compare.
    writeFailed = !WriteAndFlush(out, FormatComparison(*baseline, run, comparison)) || writeFailed;
  }
  return RunStatus(run, writeFailed, err);
}

// "CT100-B256" of a header "テスト: CT100-B256-T4-S" and its sync mark:
// what stays the same across a sweep.
std::string SweepParameters(const BenchOptions& options) {
  std::string header = FormatTestHeader(options.mode, options.target, options.bits, 0, 0);
  const std::string::size_type colon = header.find(": ");
  header = header.substr(colon + 2);
  header = header.substr(0, header.rfind("-T"));
  if (options.sync) header += " 同期";
  return header + "、テスト " + std::to_string(options.tests) + " 回";
}

int RunSweep(BenchOptions options, std::FILE* out, std::FILE* err) {
  std::vector<SweepPoint> points;
  std::time_t started = 0;
  for (const uint32_t threads : options.sweepThreads) {
    options.threads = threads;
    BenchRun run;
    std::string errorText;
    if (!RunBenchmark(options, out, &run, &errorText)) {
      ReportFailure(err, errorText);
      return EXIT_STATUS_FAILED;
    }
    if (points.empty()) started = run.started;
    const int status = RunStatus(run, run.writeFailed, err);
    if (status != EXIT_STATUS_OK) return status;
    SweepPoint point;
    point.threads = threads;
    point.calculationsPerSecond = RunCalculationsPerSecond(run);
    points.push_back(point);
  }
  ComputeScaling(&points);
  if (!WriteAndFlush(out, "\n" + FormatSweepTable(points))) {
    ReportFailure(err, "標準出力: 書き込みに失敗しました");
    return EXIT_STATUS_FAILED;
  }
  if (options.plotFile.empty()) return EXIT_STATUS_OK;
  const MachineDescription machine = DescribeMachine();
  const BuildDescription build = DescribeBuild();
  const std::string title = "スレッド数と計算速度: " + machine.cpuModel + " (論理プロセッサ " +
                            std::to_string(machine.logicalProcessors) + ")";
  const std::string subtitle = SweepParameters(options) + " · zentrovar-cli " + build.version +
                               " (" + build.revision + ") · " + FormatUtcTime(started);
  if (!WriteTextFile(options.plotFile, SweepPlotSvg(points, title, subtitle))) {
    ReportFailure(err, options.plotFile + ": " + std::strerror(errno));
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}

}  // namespace

int RunBenchCommand(const BenchOptions& given, std::FILE* out, std::FILE* err) {
  BenchOptions options = given;
  if (!options.sweepThreads.empty()) return RunSweep(options, out, err);
  if (options.compareFile.empty()) return RunSingle(options, nullptr, out, err);
  BenchBaseline baseline;
  const int status = LoadBaseline(&options, &baseline, err);
  if (status != EXIT_STATUS_OK) return status;
  return RunSingle(options, &baseline, out, err);
}
