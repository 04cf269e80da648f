#include "cli/bench_command.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/console_output.h"
#include "cli/console_window.h"
#include "cli/exit_status.h"
#include "cli/interrupt_signal.h"
#include "cli/job_thread.h"
#include "cli/json_writer.h"
#include "cli/progress_line.h"
#include "engine/bench_job.h"
#include "engine/job_host.h"
#include "engine/report_format.h"
#include "platform/core/clock.h"
#include "resources/string_table.h"

namespace {

struct TestResult {
  uint32_t calculations;
  uint32_t primes;
  uint32_t milliseconds;
  bool overflow;
};

// The end of a run as the window's end handler sees it.
struct RunEnd {
  bool aborted = false;
  bool engineFailed = false;
  bool overflow = false;
  uint32_t score = 0;
};

// The Benchmark page's window side, on the console.
class CBenchConsole final : public CConsoleHandler {
 public:
  CBenchConsole(CConsoleWindow* window, CJobHost* host, bool writeLog, std::FILE* out)
      : m_window(window), m_host(host), m_writeLog(writeLog), m_out(out) {}

  bool Interrupted() const { return m_interrupted; }
  bool WriteFailed() const { return m_writeFailed; }
  const std::vector<TestResult>& Results() const { return m_results; }
  const RunEnd& End() const { return m_end; }

  intptr_t OnJobMessage(uint32_t msg) override {
    switch (msg) {
      case WM_BENCH_UPDATE:
        return OnBenchUpdate();
      case WM_BENCH_DONE:
        return OnBenchDone();
      default:
        return 0;
    }
  }

  // Timer 2: the end of a fixed-time test (the loop has killed it).
  void OnBenchTimer() override { m_host->m_engine.Stop(); }

  void OnProgressTick() override {
    uint32_t handedOut = 0, calculations = 0, primes = 0;
    m_host->m_engine.GetCounters(&handedOut, &calculations, &primes);
    // After the counters: they wait for the engine lock, under which the
    // job sets the test's start time.
    ShowProgress(calculations, primes, timeGetTime());
  }

  void OnInterrupt() override {
    m_interrupted = true;
    Abort();
  }

 private:
  // What the Abort button does. The request outlives the engine run, so a
  // Ctrl-C between two tests still ends the job.
  void Abort() {
    m_host->RequestAbort();
    m_window->KillBenchTimer();
  }

  void ShowProgress(uint32_t calculations, uint32_t primes, uint32_t now) {
    BenchProgress progress;
    progress.mode = m_host->m_benchMode;
    progress.target = m_host->m_benchTarget;
    progress.tests = m_host->m_benchLoops;
    progress.finishedTests = static_cast<uint32_t>(m_results.size());
    progress.calculations = calculations;
    progress.primes = primes;
    progress.elapsedMs = ElapsedSince(m_host->m_testStartTime, now);
    progress.totalMs = ElapsedSince(m_host->m_jobStartTime, now);
    m_progress.Show(FormatBenchProgress(progress));
  }

  void Log(const std::string& line) {
    if (!m_writeLog) return;
    m_progress.Clear();
    if (!WriteAndFlush(m_out, ToConsoleLines(line))) m_writeFailed = true;
  }

  // After each test; the job waits until this returns.
  intptr_t OnBenchUpdate() {
    const uint32_t now = timeGetTime();
    uint32_t handedOut = 0, calculations = 0, primes = 0;
    const int ok = m_host->m_engine.GetCounters(&handedOut, &calculations, &primes);
    const uint32_t elapsed = now - m_host->m_testStartTime;
    m_results.push_back(TestResult{calculations, primes, elapsed, ok == 0});
    Log(FormatTestResult(calculations, primes, elapsed));
    if (!ok) Log(FormatOverflowLine());
    return 1;
  }

  intptr_t OnBenchDone() {
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    m_end.aborted = aborted != 0;
    m_end.engineFailed = error != 0 && !aborted;
    m_end.overflow = m_host->m_engine.IsOverflow() != 0;
    if (!aborted) {
      m_end.score = m_host->m_benchScore;
      Log(FormatScore(m_end.score));
      if (m_end.overflow) Log(FormatOverflowLine());
    } else {
      Log(FormatAbortLine());
    }
    m_progress.Clear();
    m_window->Quit();
    return 1;
  }

  CConsoleWindow* m_window;
  CJobHost* m_host;
  bool m_writeLog;
  std::FILE* m_out;
  CProgressLine m_progress;
  std::vector<TestResult> m_results;
  RunEnd m_end;
  bool m_interrupted = false;
  bool m_writeFailed = false;
};

const char* ModeName(int mode) {
  switch (mode) {
    case BENCH_PT:
      return "pt";
    case BENCH_TC:
      return "tc";
    default:
      return "ct";
  }
}

// The parameters, each test's counts and time, and the score (null after
// an abort, when the window shows no score).
std::string FormatJson(const BenchOptions& options, const std::string& header,
                       const std::vector<TestResult>& results, const RunEnd& end) {
  CJsonWriter json;
  json.BeginObject();
  json.Key("mode");
  json.String(ModeName(options.mode));
  json.Key("target");
  json.Number(options.target);
  json.Key("tests");
  json.Number(options.tests);
  json.Key("bits");
  json.Number(options.bits);
  json.Key("threads");
  json.Number(options.threads);
  json.Key("sync");
  json.Bool(options.sync != 0);
  std::string headerText = ToConsoleLines(header);
  if (!headerText.empty() && headerText.back() == '\n') headerText.pop_back();
  json.Key("header");
  json.String(headerText);
  json.Key("results");
  json.BeginArray();
  for (const TestResult& result : results) {
    json.BeginObject();
    json.Key("calculations");
    json.Number(result.calculations);
    json.Key("primes");
    json.Number(result.primes);
    json.Key("milliseconds");
    json.Number(result.milliseconds);
    json.Key("overflow");
    json.Bool(result.overflow);
    json.EndObject();
  }
  json.EndArray();
  json.Key("aborted");
  json.Bool(end.aborted);
  json.Key("overflow");
  json.Bool(end.overflow);
  json.Key("score");
  if (end.aborted) {
    json.Null();
  } else {
    json.Number(end.score);
  }
  json.EndObject();
  return json.Text() + "\n";
}

void ReportFailure(std::FILE* err, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + message + "\n");
}

}  // namespace

int RunBenchCommand(const BenchOptions& options, std::FILE* out, std::FILE* err) {
  CConsoleWindow window;
  if (!window.IsValid()) {
    ReportFailure(err, std::strerror(errno));
    return EXIT_STATUS_FAILED;
  }
  CJobHost host(&window);
  host.m_benchMode = options.mode;
  host.m_benchTarget = options.target;
  host.m_benchLoops = options.tests;
  host.m_benchBits = options.bits;
  host.m_benchThreads = options.threads;
  host.m_benchSync = options.sync;
  host.ClearAbortRequest();
  // Until the job notes its own start, the progress counts from here.
  host.m_jobStartTime = timeGetTime();
  host.m_testStartTime = host.m_jobStartTime.load();
  const std::string header =
      FormatTestHeader(host.m_benchMode, host.m_benchTarget, host.m_benchBits,
                       host.m_benchThreads, host.m_benchSync);

  CBenchConsole console(&window, &host, !options.json, out);
  // Ctrl-C counts from the moment the header is out.
  window.CatchInterrupt();
  bool writeFailed = false;
  if (!options.json && !WriteAndFlush(out, ToConsoleLines(header))) writeFailed = true;
  if (!RunJobOnConsole(&window, &host, BenchJobProc, &console)) {
    ReportFailure(err, "ベンチマークを開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (options.json &&
      !WriteAndFlush(out, FormatJson(options, header, console.Results(), console.End()))) {
    writeFailed = true;
  }
  writeFailed = writeFailed || console.WriteFailed();
  if (writeFailed) ReportFailure(err, "標準出力: 書き込みに失敗しました");
  if (console.Interrupted()) return InterruptedExitStatus();
  if (writeFailed) return EXIT_STATUS_FAILED;
  if (console.End().engineFailed) {
    ReportFailure(err, "ワーカースレッドを開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (host.m_startFailed) {
    // No memory for the run: the engine's error flag stays 0.
    ReportFailure(err, LoadStringResource(IDS_JOB_START_FAILED));
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}
