#include "cli/search_command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/console_output.h"
#include "cli/console_window.h"
#include "cli/exit_status.h"
#include "cli/interrupt_signal.h"
#include "cli/job_thread.h"
#include "cli/progress_line.h"
#include "cli/resume_file.h"
#include "cli/search_report.h"
#include "cli/search_plan.h"
#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "jobs/report_format.h"
#include "jobs/search_job.h"
#include "output/line_file.h"
#include "output/queue_drain.h"
#include "platform/core/clock.h"
#include "resources/string_table.h"

namespace {

// The Search page's window side, on the console: drains the output queue to
// the prime stream and reports the end as the page's progress fields and
// result box do.
class CSearchConsole final : public CConsoleHandler {
 public:
  CSearchConsole(CConsoleWindow* window, CJobHost* host, int outputMode, CLineFile* primes,
                 std::FILE* err, const EarlierShare& earlier)
      : m_window(window),
        m_host(host),
        m_outputMode(outputMode),
        m_primes(primes),
        m_err(err),
        m_earlier(earlier) {}

  bool Interrupted() const { return m_interrupted; }
  bool EngineFailed() const { return m_engineFailed; }

  intptr_t OnJobMessage(uint32_t msg) override {
    switch (msg) {
      case WM_SEARCH_OUTPUT:
        return OnSearchOutput();
      case WM_SEARCH_DONE:
        return OnSearchDone();
      default:
        return 0;
    }
  }

  // A search sets no timer 2; stop anyway, as the window's timer does.
  void OnBenchTimer() override { m_host->m_engine.Stop(); }

  void OnProgressTick() override {
    uint32_t handedOut = 0, calculations = 0, primes = 0;
    m_host->m_engine.GetCounters(&handedOut, &calculations, &primes);
    // After the counters, so that the job's start time is not newer.
    const uint32_t now = timeGetTime();
    m_progress.Show(FormatSearchProgress(calculations, primes,
                                         ElapsedSince(m_host->m_testStartTime, now),
                                         m_host->m_searchCount));
  }

  void OnInterrupt() override {
    m_interrupted = true;
    Abort();
  }

 private:
  // What the Abort button does; the request also reaches a search whose
  // workers have not started yet.
  void Abort() {
    m_host->RequestAbort();
    m_window->KillBenchTimer();
  }

  bool ToFile() const {
    return m_outputMode == OUTPUT_FILE_NEW || m_outputMode == OUTPUT_FILE_APPEND;
  }

  // Every waiting prime, oldest first; with OUTPUT_NONE they are dropped so
  // that the queue does not grow. Unlike the window's box, the console
  // shows every prime, not only the newest.
  intptr_t OnSearchOutput() {
    std::string text;
    DrainOutputQueue(&m_host->m_outputQueue,
                     m_outputMode == OUTPUT_NONE ? DRAIN_NONE : DRAIN_EVERY_LINE,
                     ToFile() ? "\r\n" : "\n", &text);
    if (text.empty() || m_primes->Failed()) return m_primes->Failed() ? 0 : 1;
    if (!ToFile()) m_progress.Clear();
    if (!m_primes->WriteLines(text)) {
      // The primes after a lost batch would leave a gap: the search ends
      // here, as by Abort.
      Abort();
      return 0;
    }
    return 1;
  }

  intptr_t OnSearchDone() {
    uint32_t handedOut = 0, calculations = 0, primes = 0;
    const int ok = m_host->m_engine.GetCounters(&handedOut, &calculations, &primes);
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    const uint32_t elapsed = ElapsedSince(m_host->m_testStartTime, timeGetTime());
    m_progress.Clear();
    std::string report = FormatSearchReport(std::to_string(calculations), primes, elapsed, m_earlier);
    if (aborted) {
      report += ToConsoleLines(FormatAbortLine());
    } else if (!ok) {
      report += ToConsoleLines(FormatOverflowLine());
    }
    WriteAndFlush(m_err, report);
    m_engineFailed = error != 0 && !aborted;
    m_window->Quit();
    return 1;
  }

  CConsoleWindow* m_window;
  CJobHost* m_host;
  int m_outputMode;
  CLineFile* m_primes;
  std::FILE* m_err;
  const EarlierShare m_earlier;
  CProgressLine m_progress;
  bool m_interrupted = false;
  bool m_engineFailed = false;
};

void ReportFailure(std::FILE* err, const std::string& what, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + (what.empty() ? "" : what + ": ") + message + "\n");
}

// The part to run, moved past the last prime of the file when resuming; a
// cut last line is removed. False with the message written.
bool PrepareSearch(const SearchOptions& options, SearchPlan* plan, EarlierShare* earlier,
                   std::FILE* err) {
  std::string error;
  if (!PlanSearchPart(options, options.part, options.parts, plan, &error)) {
    ReportFailure(err, "", error);
    return false;
  }
  if (!options.resume) return true;
  ResumePoint point;
  if (!ReadResumePoint(options.file, options, *plan, &point, &error) ||
      (!point.fromStart && !ResumeSearchPlan(options, point.lastPrime, plan, &error))) {
    ReportFailure(err, options.file, error);
    return false;
  }
  if (point.cutBytes > 0) {
    if (!RemoveCutLine(options.file, point, &error)) {
      ReportFailure(err, options.file, error);
      return false;
    }
    ReportFailure(err, options.file,
                  "途中で切れた最後の行 (" + std::to_string(point.cutBytes) +
                      " バイト) を削除しました");
  }
  earlier->resumedAfter = point.lastPrime;
  earlier->calculations = plan->skipped;
  earlier->primes = point.primesKept;
  return true;
}

}  // namespace

int RunSearchCommand(const SearchOptions& options, std::FILE* out, std::FILE* err) {
  SearchPlan plan;
  EarlierShare earlier;
  if (!PrepareSearch(options, &plan, &earlier, err)) return EXIT_STATUS_BAD_INPUT;
  CConsoleWindow window;
  if (!window.IsValid()) {
    ReportFailure(err, "", std::strerror(errno));
    return EXIT_STATUS_FAILED;
  }
  CJobHost host(&window);
  host.m_testStartTime = timeGetTime();
  host.m_searchStart = plan.start;
  host.m_searchEnd = plan.end;
  host.m_searchCount = plan.count;
  host.m_searchOddOnly = options.oddOnly;
  host.m_searchThreads = options.threads;
  host.m_searchRounds = options.accuracy + SEARCH_ROUNDS_BASE;
  host.m_outputQueue.RemoveAll();  // no job runs yet
  host.ClearAbortRequest();

  // The primes go out in whole lines with write(2), past out's buffer.
  CLineFile primes;
  const bool toFile =
      options.outputMode == OUTPUT_FILE_NEW || options.outputMode == OUTPUT_FILE_APPEND;
  if (toFile) {
    if (!primes.Open(options.file, options.outputMode == OUTPUT_FILE_APPEND)) {
      ReportFailure(err, options.file,
                    std::string(LoadStringResource(IDS_FILE_OPEN_FAILED)) + " (" +
                        std::strerror(primes.LastError()) + ")");
      return EXIT_STATUS_FAILED;
    }
  } else {
    std::fflush(out);
    primes.Attach(fileno(out));
  }

  CSearchConsole console(&window, &host, options.outputMode, &primes, err, earlier);
  bool ran = true;
  if (plan.IsEmpty()) {
    // Nothing left to test (a part smaller than one candidate, or a resumed
    // run that had reached its end): only the report.
    WriteAndFlush(err, FormatSearchReport("0", 0, 0, earlier));
  } else {
    window.CatchInterrupt();
    ran = RunJobOnConsole(&window, &host, SearchJobProc, &console);
  }
  const bool writeFailed = primes.Failed() || !primes.Close();
  if (!ran) {
    ReportFailure(err, "", "検索を開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (writeFailed) {
    ReportFailure(err, toFile ? options.file : "標準出力",
                  std::string("書き込みに失敗しました (") + std::strerror(primes.LastError()) + ")");
    return EXIT_STATUS_FAILED;
  }
  if (console.Interrupted()) return InterruptedExitStatus();
  if (console.EngineFailed()) {
    ReportFailure(err, "", "ワーカースレッドを開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (host.m_startFailed) {
    // No memory for the run: the engine's error flag stays 0.
    ReportFailure(err, "", LoadStringResource(IDS_JOB_START_FAILED));
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}
