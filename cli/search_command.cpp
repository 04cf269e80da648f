#include "cli/search_command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/console_output.h"
#include "cli/console_window.h"
#include "cli/exit_status.h"
#include "cli/job_thread.h"
#include "cli/progress_line.h"
#include "engine/job_host.h"
#include "engine/job_limits.h"
#include "engine/report_format.h"
#include "engine/search_job.h"
#include "platform/core/clock.h"
#include "resources/string_table.h"

namespace {

// The Search page's window side, on the console: drains the output queue to
// the prime stream and reports the end as the page's progress fields and
// result box do.
class CSearchConsole final : public CConsoleHandler {
 public:
  CSearchConsole(CConsoleWindow* window, CJobHost* host, int outputMode, std::FILE* primes,
                 std::FILE* err)
      : m_window(window), m_host(host), m_outputMode(outputMode), m_primes(primes), m_err(err) {}

  bool Interrupted() const { return m_interrupted; }
  bool WriteFailed() const { return m_writeFailed; }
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
    const uint32_t now = timeGetTime();
    m_progress.Show(FormatSearchProgress(calculations, primes, now - m_host->m_testStartTime,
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
    const char* lineEnd = ToFile() ? "\r\n" : "\n";
    std::string text;
    COutputQueue& queue = m_host->m_outputQueue;
    queue.Lock();
    if (m_outputMode == OUTPUT_NONE) {
      queue.RemoveAll();
    } else {
      while (!queue.IsEmpty()) text += queue.RemoveHead() + lineEnd;
    }
    queue.Unlock();
    if (text.empty()) return 1;
    if (!ToFile()) m_progress.Clear();
    // A failed write loses that text only; the search goes on.
    if (std::fwrite(text.data(), 1, text.size(), m_primes) != text.size() ||
        (!ToFile() && std::fflush(m_primes) != 0)) {
      m_writeFailed = true;
      return 0;
    }
    return 1;
  }

  intptr_t OnSearchDone() {
    uint32_t handedOut = 0, calculations = 0, primes = 0;
    const int ok = m_host->m_engine.GetCounters(&handedOut, &calculations, &primes);
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    const uint32_t elapsed = timeGetTime() - m_host->m_testStartTime;
    m_progress.Clear();
    // The page's three progress fields, then its end text.
    std::string report = "計算回数 : " + std::to_string(calculations) + "\n" +
                         "素数の数 : " + std::to_string(primes) + "\n" +
                         "経過時間 : " + FormatElapsed(elapsed) + "\n";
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
  std::FILE* m_primes;
  std::FILE* m_err;
  CProgressLine m_progress;
  bool m_interrupted = false;
  bool m_writeFailed = false;
  bool m_engineFailed = false;
};

void ReportFailure(std::FILE* err, const std::string& what, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + (what.empty() ? "" : what + ": ") + message + "\n");
}

}  // namespace

int RunSearchCommand(const SearchOptions& options, std::FILE* out, std::FILE* err) {
  CConsoleWindow window;
  if (!window.IsValid()) {
    ReportFailure(err, "", std::strerror(errno));
    return EXIT_STATUS_FAILED;
  }
  CJobHost host(&window);
  host.m_testStartTime = timeGetTime();
  host.m_searchStart = options.start;
  host.m_searchCount = options.count;
  host.m_searchOddOnly = options.oddOnly;
  host.m_searchThreads = options.threads;
  host.m_searchRounds = options.accuracy + SEARCH_ROUNDS_BASE;
  host.m_outputQueue.RemoveAll();  // no job runs yet
  host.ClearAbortRequest();

  std::FILE* file = nullptr;
  if (options.outputMode == OUTPUT_FILE_NEW || options.outputMode == OUTPUT_FILE_APPEND) {
    // Binary mode: the line ends are written as they are, "\r\n".
    file = std::fopen(options.file.c_str(), options.outputMode == OUTPUT_FILE_NEW ? "wb" : "ab");
    if (file == nullptr) {
      ReportFailure(err, options.file,
                    std::string(LoadStringResource(IDS_FILE_OPEN_FAILED)) + " (" +
                        std::strerror(errno) + ")");
      return EXIT_STATUS_FAILED;
    }
  }

  CSearchConsole console(&window, &host, options.outputMode, file != nullptr ? file : out, err);
  window.CatchInterrupt();
  const bool ran = RunJobOnConsole(&window, &host, SearchJobProc, &console);
  bool writeFailed = console.WriteFailed();
  if (file != nullptr && std::fclose(file) != 0) writeFailed = true;
  if (!ran) {
    ReportFailure(err, "", "検索を開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (writeFailed) {
    ReportFailure(err, file != nullptr ? options.file : "標準出力", "書き込みに失敗しました");
  }
  if (console.Interrupted()) return EXIT_STATUS_INTERRUPTED;
  if (writeFailed) return EXIT_STATUS_FAILED;
  if (console.EngineFailed()) {
    ReportFailure(err, "", "ワーカースレッドを開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  return EXIT_STATUS_OK;
}
