#include "cli/bench_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/bench_warnings.h"
#include "cli/file_messages.h"
#include "cli/page_messages.h"
#include "cli/sweep_output.h"
#include "cli/sweep_plot.h"
#include "cli/thread_sweep.h"
#include "console/bench_baseline.h"
#include "console/bench_json.h"
#include "console/bench_run.h"
#include "console/console_output.h"
#include "console/exit_status.h"
#include "console/interrupt_signal.h"
#include "console/regular_file.h"
#include "console/run_environment.h"
#include "console/search_kernel.h"
#include "jobs/report_format.h"
#include "resources/string_table.h"

namespace {

void ReportFailure(std::FILE* err, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + message + "\n");
}

// The baseline file's text: EXIT_STATUS_OK, or EXIT_STATUS_FAILED when it
// cannot be opened or read or is no regular file, EXIT_STATUS_BAD_INPUT when
// it is larger than any saved result; error is then the message, the file
// named in it.
int ReadBaselineFile(const std::string& path, std::string* text, std::string* error) {
  const int fd = OpenRegularFileForReading(path, error);
  if (fd < 0) {
    // EINVAL: opened, but no regular file (the error says what it is).
    *error = errno != EINVAL ? FileOpenFailedMessage(path, errno) : ShownPath(path) + ": " + *error;
    return EXIT_STATUS_FAILED;
  }
  text->clear();
  char block[65536];
  int status = EXIT_STATUS_OK;
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = ShownPath(path) + ": 読み込みに失敗しました (" + std::strerror(errno) + ")";
      status = EXIT_STATUS_FAILED;
      break;
    }
    if (n == 0) break;
    text->append(block, static_cast<std::size_t>(n));
    if (text->size() > BASELINE_MAX_BYTES) {
      *error = "--compare: " + ShownPath(path) + ": 大きすぎます (" + std::to_string(BASELINE_MAX_BYTES) +
               " バイトを超えます)";
      status = EXIT_STATUS_BAD_INPUT;
      break;
    }
  }
  close(fd);
  return status;
}

// Writes text to file and closes it; false when either failed.
bool WriteAndClose(std::FILE* file, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// The end of a run: the status, with the messages a failure needs.
// writeError: errno of a failed write of standard output, 0 for none.
int RunStatus(const BenchRun& run, int writeError, std::FILE* err) {
  const bool writeFailed = writeError != 0;
  if (writeFailed) ReportFailure(err, WriteFailedMessage("", writeError));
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
  std::string text, message;
  const int read = ReadBaselineFile(path, &text, &message);
  if (read != EXIT_STATUS_OK) {
    ReportFailure(err, message);
    return read;
  }
  if (ParseBaseline(text, baseline, &message) != BASELINE_OK) {
    ReportFailure(err, "--compare: " + ShownPath(path) + ": " + message);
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

// errno of a failed write, or 0 when run's log and text were written.
int WriteError(const BenchRun& run, bool written) {
  if (run.writeFailed) return run.writeError != 0 ? run.writeError : EIO;
  if (written) return 0;
  return errno != 0 ? errno : EIO;
}

// --warmup's untimed tests: the same benchmark with no log and no figures,
// so that the timed tests start on a warm processor and warm caches.
// Returns EXIT_STATUS_OK, or the status to end with (Ctrl-C during them).
int RunWarmup(const BenchOptions& options, std::FILE* err) {
  if (options.warmup == 0) return EXIT_STATUS_OK;
  BenchOptions warmup = options;
  warmup.tests = options.warmup;
  BenchRun run;
  std::string errorText;
  if (!RunBenchmark(warmup, nullptr, &run, &errorText)) {
    ReportFailure(err, errorText);
    return EXIT_STATUS_FAILED;
  }
  return RunStatus(run, 0, err);
}

int RunSingle(const BenchOptions& options, const BenchBaseline* baseline, std::FILE* out,
              std::FILE* err) {
  const int warmed = RunWarmup(options, err);
  if (warmed != EXIT_STATUS_OK) return warmed;
  BenchRun run;
  std::string errorText;
  if (!RunBenchmark(options, options.json ? nullptr : out, &run, &errorText)) {
    ReportFailure(err, errorText);
    return EXIT_STATUS_FAILED;
  }
  const MachineDescription machine = DescribeMachine();
  BenchComparison comparison;
  if (baseline != nullptr) comparison = CompareWithBaseline(*baseline, options, run, machine);
  std::vector<std::string> warnings = TestWarnings(options, run);
  const std::vector<std::string> threads =
      ThreadCountWarnings({options.threads}, machine.allowedProcessors);
  warnings.insert(warnings.end(), threads.begin(), threads.end());
  bool written = true;
  errno = 0;
  if (options.json) {
    const std::string text = FormatBenchJson(options, run, machine, DescribeBuild(),
                                             baseline != nullptr ? &comparison : nullptr,
                                             warnings);
    written = WriteAndFlush(out, text);
  } else if (baseline != nullptr) {
    // After Ctrl-C too: the finished tests still compare.
    written = WriteAndFlush(out, FormatComparison(*baseline, run, comparison));
  }
  const int writeError = WriteError(run, written);
  WriteAndFlush(err, FormatWarnings(warnings));
  return RunStatus(run, writeError, err);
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

// The sweep's table on out in the form asked for: the text table after the
// logs, or CSV or JSON alone.
bool WriteSweepResult(const BenchOptions& options, const std::vector<SweepPoint>& points,
                      const std::vector<BenchRun>& runs, const std::vector<std::string>& warnings,
                      std::FILE* out) {
  if (options.csv) return WriteAndFlush(out, FormatSweepCsv(points));
  if (options.json) {
    return WriteAndFlush(out, FormatSweepJson(options, points, runs, DescribeMachine(),
                                              DescribeBuild(), warnings));
  }
  return WriteAndFlush(out, "\n" + FormatSweepTable(points));
}

int RunSweep(BenchOptions options, std::FILE* out, std::FILE* err) {
  // With CSV or JSON, standard output holds nothing else.
  std::FILE* log = options.csv || options.json ? nullptr : out;
  // The chart's file is made before the first test, as --output's is, so
  // that a name that cannot be written fails at once, not after the sweep.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> plot(nullptr, std::fclose);
  if (!options.plotFile.empty()) {
    plot.reset(std::fopen(options.plotFile.c_str(), "wb"));
    if (plot == nullptr) {
      ReportFailure(err, FileOpenFailedMessage(options.plotFile, errno));
      return EXIT_STATUS_FAILED;
    }
  }
  const MachineDescription machine = DescribeMachine();
  std::vector<SweepPoint> points;
  std::vector<BenchRun> runs;
  std::vector<std::string> warnings;
  for (const uint32_t threads : options.sweepThreads) {
    options.threads = threads;
    const int warmed = RunWarmup(options, err);
    if (warmed != EXIT_STATUS_OK) return warmed;
    BenchRun run;
    std::string errorText;
    if (!RunBenchmark(options, log, &run, &errorText)) {
      ReportFailure(err, errorText);
      return EXIT_STATUS_FAILED;
    }
    const int status = RunStatus(run, WriteError(run, true), err);
    if (status != EXIT_STATUS_OK) return status;
    for (const std::string& warning : TestWarnings(options, run)) {
      warnings.push_back(std::to_string(threads) + " スレッド: " + warning);
    }
    SweepPoint point;
    point.threads = threads;
    point.calculationsPerSecond = RunCalculationsPerSecond(run);
    points.push_back(point);
    runs.push_back(run);
  }
  ComputeScaling(&points);
  const std::vector<std::string> efficiency = EfficiencyWarnings(points);
  warnings.insert(warnings.end(), efficiency.begin(), efficiency.end());
  const std::vector<std::string> crowded =
      ThreadCountWarnings(options.sweepThreads, machine.allowedProcessors);
  warnings.insert(warnings.end(), crowded.begin(), crowded.end());
  errno = 0;
  if (!WriteSweepResult(options, points, runs, warnings, out)) {
    ReportFailure(err, WriteFailedMessage("", errno != 0 ? errno : EIO));
    return EXIT_STATUS_FAILED;
  }
  WriteAndFlush(err, FormatWarnings(warnings));
  if (plot == nullptr) return EXIT_STATUS_OK;
  const BuildDescription build = DescribeBuild();
  // The processors the run could use: under taskset those, not the
  // machine's, bound the scaling the chart shows.
  const std::string title = "スレッド数と計算速度: " + machine.cpuModel + " (使用できるプロセッサ " +
                            std::to_string(machine.allowedProcessors) + ")";
  const std::string subtitle = SweepParameters(options) + " · zentrovar-cli " + build.version +
                               " (" + build.revision + ") · " +
                               FormatUtcTime(runs.front().started);
  if (!WriteAndClose(plot.release(), SweepPlotSvg(points, title, subtitle))) {
    ReportFailure(err, WriteFailedMessage(options.plotFile, errno != 0 ? errno : EIO));
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}

}  // namespace

int RunBenchCommand(const BenchOptions& given, std::FILE* out, std::FILE* err) {
  const KernelFamilyScope kernel(given.kernel);
  BenchOptions options = given;
  if (!options.sweepThreads.empty()) return RunSweep(options, out, err);
  if (options.compareFile.empty()) return RunSingle(options, nullptr, out, err);
  BenchBaseline baseline;
  const int status = LoadBaseline(&options, &baseline, err);
  if (status != EXIT_STATUS_OK) return status;
  return RunSingle(options, &baseline, out, err);
}
