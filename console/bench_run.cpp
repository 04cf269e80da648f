#include "console/bench_run.h"

#include <cerrno>
#include <cstring>

#include "console/bench_statistics.h"
#include "console/console_output.h"
#include "console/console_window.h"
#include "console/job_thread.h"
#include "console/process_times.h"
#include "console/progress_line.h"
#include "jobs/bench_job.h"
#include "jobs/job_host.h"
#include "jobs/report_format.h"
#include "platform/core/clock.h"

namespace {

// The Benchmark page's window side, on the console.
class CBenchConsole final : public CConsoleHandler {
 public:
  CBenchConsole(CConsoleWindow* window, CJobHost* host, std::FILE* log, BenchRun* run)
      : m_window(window), m_host(host), m_log(log), m_run(run), m_started(ReadProcessTimes()) {}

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
    m_run->interrupted = true;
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
    progress.finishedTests = static_cast<uint32_t>(m_run->results.size());
    progress.calculations = calculations;
    progress.primes = primes;
    progress.elapsedMs = ElapsedSince(m_host->m_testStartTime, now);
    progress.totalMs = ElapsedSince(m_host->m_jobStartTime, now);
    m_progress.Show(FormatBenchProgress(progress));
  }

  void Log(const std::string& line) {
    if (m_log == nullptr) return;
    m_progress.Clear();
    if (!WriteAndFlush(m_log, ToConsoleLines(line))) {
      // Nobody reads the log any more (a closed pipe with SIGPIPE
      // ignored): the run ends here, as by Abort.
      m_run->writeFailed = true;
      m_run->writeError = errno;
      Abort();
    }
  }

  // After each test; the job waits until this returns.
  intptr_t OnBenchUpdate() {
    const uint32_t now = timeGetTime();
    uint32_t handedOut = 0, calculations = 0, primes = 0;
    const int ok = m_host->m_engine.GetCounters(&handedOut, &calculations, &primes);
    const uint32_t elapsed = now - m_host->m_testStartTime;
    BenchTestResult result;
    result.calculations = calculations;
    result.primes = primes;
    result.milliseconds = elapsed;
    result.overflow = ok == 0;
    result.scoredMilliseconds = m_host->m_testScoredTime;
    result.seconds = static_cast<double>(m_host->m_testMicroseconds.load()) / 1e6;
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    result.cut = aborted != 0;
    m_run->results.push_back(result);
    Log(FormatTestResult(calculations, primes, elapsed));
    if (!ok) Log(FormatOverflowLine());
    return 1;
  }

  intptr_t OnBenchDone() {
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    m_run->aborted = aborted != 0;
    m_run->engineFailed = error != 0 && !aborted;
    m_run->overflow = m_host->m_engine.IsOverflow() != 0;
    const ProcessTimes used = TimesBetween(m_started, ReadProcessTimes());
    m_run->userSeconds = used.userSeconds;
    m_run->systemSeconds = used.systemSeconds;
    m_run->elapsedSeconds = used.wallSeconds;
    if (!aborted) {
      m_run->score = m_host->m_benchScore;
      Log(FormatScore(m_run->score));
      if (m_run->overflow) Log(FormatOverflowLine());
      Log(FormatBenchSummary(m_host->m_benchMode, *m_run));
    } else {
      Log(FormatAbortLine());
    }
    m_progress.Clear();
    m_window->Quit();
    return 1;
  }

  CConsoleWindow* m_window;
  CJobHost* m_host;
  std::FILE* m_log;
  BenchRun* m_run;
  const ProcessTimes m_started;
  CProgressLine m_progress;
};

}  // namespace

void SetBenchParameters(CJobHost* host, const BenchOptions& options) {
  host->m_benchMode = options.mode;
  host->m_benchTarget = options.target;
  host->m_benchLoops = options.tests;
  host->m_benchBits = options.bits;
  host->m_benchThreads = options.threads;
  host->m_benchSync = options.sync;
  host->ClearAbortRequest();
}

bool RunBenchmark(const BenchOptions& options, std::FILE* log, BenchRun* run,
                  std::string* errorText) {
  *run = BenchRun();
  CConsoleWindow window;
  if (!window.IsValid()) {
    *errorText = std::strerror(errno);
    return false;
  }
  CJobHost host(&window);
  SetBenchParameters(&host, options);
  // Until the job notes its own start, the progress counts from here.
  host.m_jobStartTime = timeGetTime();
  host.m_testStartTime = host.m_jobStartTime.load();
  run->started = std::time(nullptr);
  const std::string header =
      FormatTestHeader(host.m_benchMode, host.m_benchTarget, host.m_benchBits,
                       host.m_benchThreads, host.m_benchSync);
  run->header = ToConsoleLines(header);
  if (!run->header.empty() && run->header.back() == '\n') run->header.pop_back();

  CBenchConsole console(&window, &host, log, run);
  // Ctrl-C counts from the moment the header is out.
  window.CatchInterrupt();
  if (log != nullptr && !WriteAndFlush(log, ToConsoleLines(header))) {
    // No one reads the log: no test runs.
    run->writeFailed = true;
    run->writeError = errno;
    host.RequestAbort();
  }
  if (!RunJobOnConsole(&window, &host, BenchJobProc, &console)) {
    *errorText = "ベンチマークを開始できませんでした";
    return false;
  }
  run->startFailed = host.m_startFailed;
  return true;
}

double CalculationsPerSecond(uint64_t calculations, uint64_t ms) {
  if (ms == 0) return 0;
  return static_cast<double>(calculations) * 1000.0 / static_cast<double>(ms);
}

double RunCalculationsPerSecond(const BenchRun& run) {
  uint64_t calculations = 0, ms = 0;
  for (const BenchTestResult& result : run.results) {
    if (result.cut) continue;
    calculations += result.calculations;
    ms += result.milliseconds;
  }
  return CalculationsPerSecond(calculations, ms);
}
