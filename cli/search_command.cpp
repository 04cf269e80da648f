#include "cli/search_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/file_messages.h"
#include "cli/search_report_json.h"
#include "console/candidate_range.h"
#include "console/console_output.h"
#include "console/console_window.h"
#include "console/exit_status.h"
#include "console/interrupt_signal.h"
#include "console/job_thread.h"
#include "console/process_times.h"
#include "console/progress_line.h"
#include "console/resume_file.h"
#include "console/run_environment.h"
#include "console/same_file.h"
#include "console/search_kernel.h"
#include "console/search_output_file.h"
#include "console/search_plan.h"
#include "console/search_report.h"
#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "jobs/report_format.h"
#include "jobs/search_job.h"
#include "output/line_file.h"
#include "output/line_text.h"
#include "output/queue_drain.h"
#include "platform/core/clock.h"
#include "resources/string_table.h"

namespace {

// The Search page's window side, on the console: drains the output queue to
// the prime stream and reports the end as the page's progress fields and
// result box do.
class CSearchConsole final : public CConsoleHandler {
 public:
  // firstCandidate: the job's first; totalCandidates is the share of this
  // process's part for the progress (0 when not known).
  CSearchConsole(CConsoleWindow* window, CJobHost* host, const SearchOptions& options,
                 const std::string& firstCandidate, CLineFile* primeFile, std::FILE* err,
                 const EarlierShare& earlier, double totalCandidates)
      : m_window(window),
        m_host(host),
        m_outputMode(options.outputMode),
        m_oddOnly(options.oddOnly),
        m_firstCandidate(firstCandidate),
        m_progressStyle(options.progress),
        m_totalCandidates(totalCandidates),
        m_primeFile(primeFile),
        m_err(err),
        m_earlier(earlier),
        m_progress(options.progress == PROGRESS_AUTO ? CProgressLine() : CProgressLine(false)),
        m_started(ReadProcessTimes()) {
    m_outcome.started = std::time(nullptr);
  }

  bool Interrupted() const { return m_interrupted; }
  bool EngineFailed() const { return m_engineFailed; }
  // What the end of the search counted; for the --report file.
  const SearchOutcome& Outcome() const { return m_outcome; }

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
    uint64_t handedOut = 0, calculations = 0, primes = 0;
    m_host->m_engine.GetCounters64(&handedOut, &calculations, &primes);
    if (m_progressStyle == PROGRESS_JSON) {
      const uint32_t elapsed = ElapsedSince(m_host->m_testStartTime, timeGetTime());
      WriteAndFlush(m_err, FormatSearchProgressJson(calculations, primes, elapsed,
                                                    m_totalCandidates));
      return;
    }
    // After the counters, so that the job's start time is not newer.
    const uint32_t now = timeGetTime();
    m_progress.Show(FormatSearchProgress(calculations, primes,
                                         ElapsedSince(m_host->m_testStartTime, now),
                                         m_totalCandidates));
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

  // Every waiting prime, oldest first, in one write (with OUTPUT_NONE none
  // is queued). Unlike the window's box, the console shows every prime, not
  // only the newest.
  intptr_t OnSearchOutput() {
    m_text.clear();
    uint64_t primes = 0;
    DrainOutputQueue(&m_host->m_outputQueue, DRAIN_EVERY_LINE, &m_text, &primes);
    if (m_text.empty() || m_primeFile->Failed()) return m_primeFile->Failed() ? 0 : 1;
    if (!ToFile()) m_progress.Clear();
    if (!m_primeFile->WriteLines(m_text)) {
      // The batch's whole lines that fitted stay and count; the primes
      // after them would leave a gap: the search ends here, as by Abort.
      m_text.resize(m_primeFile->KeptOfFailedBatch());
      m_writtenPrimes += CountLines(m_text);
      if (!m_text.empty()) m_lastWritten = LastLineOf(m_text);
      Abort();
      return 0;
    }
    m_writtenPrimes += primes;
    m_lastWritten = LastLineOf(m_text);
    return 1;
  }

  // After a failed write, what the output holds: its primes, and the
  // candidates up to its last prime. The report then tells those.
  bool OutputCutShort() const { return m_outputMode != OUTPUT_NONE && m_primeFile->Failed(); }
  std::string WrittenCalculations() const {
    if (m_lastWritten.empty()) return "0";
    return CandidatesBelow(m_firstCandidate, AddDecimal(m_lastWritten, "1"), m_oddOnly);
  }

  intptr_t OnSearchDone() {
    const uint32_t elapsed = ElapsedSince(m_host->m_testStartTime, timeGetTime());
    m_progress.Clear();
    if (OutputCutShort()) {
      WriteAndFlush(m_err, FormatSearchReport(WrittenCalculations(), m_writtenPrimes, elapsed,
                                              m_earlier) +
                               ToConsoleLines(FormatAbortLine()));
    } else {
      WriteAndFlush(m_err, FormatSearchEnd(m_host->m_engine, elapsed, m_earlier));
    }
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    m_engineFailed = error != 0 && !aborted;
    RecordOutcome(aborted != 0);
    m_window->Quit();
    return 1;
  }

  void RecordOutcome(bool aborted) {
    uint64_t handedOut = 0;
    m_outcome.countsFit = m_host->m_engine.GetCounters64(&handedOut, &m_outcome.calculations,
                                                         &m_outcome.primes) != 0;
    if (OutputCutShort()) {
      // Below the engine's counts, which fit.
      m_outcome.calculations = std::stoull(WrittenCalculations());
      m_outcome.primes = m_writtenPrimes;
    }
    const ProcessTimes used = TimesBetween(m_started, ReadProcessTimes());
    m_outcome.elapsedSeconds = used.wallSeconds;
    m_outcome.userSeconds = used.userSeconds;
    m_outcome.systemSeconds = used.systemSeconds;
    m_outcome.aborted = aborted;
    m_outcome.overflow = m_host->m_engine.IsOverflow() != 0;
  }

  CConsoleWindow* m_window;
  CJobHost* m_host;
  int m_outputMode;
  int m_oddOnly;
  const std::string m_firstCandidate;
  int m_progressStyle;
  double m_totalCandidates;  // of this process's part; 0 when not known
  CLineFile* m_primeFile;  // where the primes go (also standard output)
  std::string m_text;  // the batch being written; its buffer takes turns with the queue's
  uint64_t m_writtenPrimes = 0;
  std::string m_lastWritten;  // the last prime written
  std::FILE* m_err;
  const EarlierShare m_earlier;
  CProgressLine m_progress;
  const ProcessTimes m_started;
  SearchOutcome m_outcome;
  bool m_interrupted = false;
  bool m_engineFailed = false;
};

void ReportFailure(std::FILE* err, const std::string& what, const std::string& message) {
  WriteAndFlush(err, "zentrovar-cli: " + (what.empty() ? "" : what + ": ") + message + "\n");
}

// Between two blocks of the resume file's line count: a signal taken then
// ends the command as an abort does.
bool InterruptTaken() { return TakeInterrupt() != 0; }

// The plan moved past the last prime of the file, which the run holds
// locked; a cut last line is removed. EXIT_STATUS_OK, or the status to end
// with, its message written (after an interrupt: the abort's report).
int ResumeSearch(const SearchOptions& options, SearchPlan* plan, EarlierShare* earlier,
                 const char** lineEnd, std::FILE* err) {
  const uint32_t started = timeGetTime();
  std::string error;
  ResumePoint point;
  std::string notice;
  switch (ResumeFromFile(options.file, options, plan, &point, earlier, &error, &notice,
                         InterruptTaken)) {
    case RESUME_OK:
      break;
    case RESUME_UNREADABLE:
      ReportFailure(err, ShownPath(options.file), error);
      return EXIT_STATUS_FAILED;
    case RESUME_REFUSED:
      ReportFailure(err, ShownPath(options.file), error);
      return EXIT_STATUS_BAD_INPUT;
    case RESUME_INTERRUPTED:
      WriteAndFlush(err, FormatSearchReport("0", 0, ElapsedSince(started, timeGetTime()),
                                            EarlierShare()) +
                             ToConsoleLines(FormatAbortLine()));
      return InterruptedExitStatus();
  }
  if (!notice.empty()) ReportFailure(err, options.file, notice);
  *lineEnd = point.lineEnd;
  return EXIT_STATUS_OK;
}

// The --report file, made (or opened as it is) before the search so that a
// bad path fails at once, and emptied only when the report is written.
class CReportFile {
 public:
  ~CReportFile() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  bool Open(const std::string& path) {
    m_path = path;
    // O_NONBLOCK: a FIFO without a reader is refused, not waited for.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    m_created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (fd >= 0) m_file = fdopen(fd, "wb");
    if (m_file == nullptr && fd >= 0) close(fd);
    return m_file != nullptr;
  }
  // A run refused before its search leaves no report file it made.
  void Discard() {
    if (m_file == nullptr) return;
    std::fclose(m_file);
    m_file = nullptr;
    if (m_created) unlink(m_path.c_str());
  }
  // Writes the report and closes the file; false with errno set on failure.
  bool Write(const std::string& text) {
    // A device or a pipe has nothing to empty.
    struct stat status;
    const bool regular = fstat(fileno(m_file), &status) == 0 && S_ISREG(status.st_mode);
    const bool emptied = !regular || ftruncate(fileno(m_file), 0) == 0;
    const bool written = emptied && std::fwrite(text.data(), 1, text.size(), m_file) == text.size();
    const int error = errno;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written) errno = error;
    return written && closed;
  }

 private:
  std::string m_path;
  std::FILE* m_file = nullptr;
  bool m_created = false;
};

// The status a finished search ends with, the failure said on err.
int SearchStatus(const SearchOptions& options, const CJobHost& host,
                 const CSearchConsole& console, bool ran, bool writeFailed, int writeError,
                 std::FILE* err) {
  const bool toFile =
      options.outputMode == OUTPUT_FILE_NEW || options.outputMode == OUTPUT_FILE_APPEND;
  if (!ran) {
    ReportFailure(err, "", "検索を開始できませんでした");
    return EXIT_STATUS_FAILED;
  }
  if (writeFailed) {
    ReportFailure(err, "", WriteFailedMessage(toFile ? options.file : "", writeError));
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

// A count as a double for the share done: 0 when it does not fit.
double DecimalAsDouble(const std::string& digits) {
  double value = 0;
  for (const char digit : digits) value = value * 10 + (digit - '0');
  return std::isfinite(value) ? value : 0;
}

}  // namespace

int RunSearchCommand(const SearchOptions& options, std::FILE* out, std::FILE* err) {
  const bool toFile =
      options.outputMode == OUTPUT_FILE_NEW || options.outputMode == OUTPUT_FILE_APPEND;
  // Two options that name one file would write over each other: refused
  // before anything is opened.
  std::vector<NamedFile> files = {{"--report", options.reportFile}};
  if (toFile) {
    files.insert(files.begin(),
                 {options.outputMode == OUTPUT_FILE_APPEND ? "--append" : "--output", options.file});
  }
  const std::string sameFile = SameFileMessage(files);
  if (!sameFile.empty()) {
    ReportFailure(err, options.reportFile, sameFile);
    return EXIT_STATUS_BAD_INPUT;
  }
  const KernelFamilyScope kernel(options.kernel);
  CConsoleWindow window;
  if (!window.IsValid()) {
    ReportFailure(err, "", std::strerror(errno));
    return EXIT_STATUS_FAILED;
  }
  // From here on, the resume file's reading included, a signal aborts.
  window.CatchInterrupt();
  SearchPlan plan;
  EarlierShare earlier;
  const char* lineEnd = toFile ? "\r\n" : "\n";
  std::string error;
  if (!PlanSearchPart(options, options.part, options.parts, &plan, &error)) {
    ReportFailure(err, "", error);
    return EXIT_STATUS_BAD_INPUT;
  }
  if (options.resume) {
    const std::string kind = ResumeFileKindMessage(options.file);
    if (!kind.empty()) {
      ReportFailure(err, options.file, kind);
      return EXIT_STATUS_FAILED;
    }
  }

  // "-" is standard output, which then holds the report alone (the options
  // leave no primes there).
  CReportFile report;
  const bool reporting = !options.reportFile.empty();
  const bool reportToOut = options.reportFile == "-";
  if (reporting && !reportToOut && !report.Open(options.reportFile)) {
    ReportFailure(err, "", FileOpenFailedMessage(options.reportFile, errno));
    return EXIT_STATUS_FAILED;
  }

  // The primes go out in whole lines with write(2), past out's buffer; the
  // file is held locked for the run, from before its resume point is read.
  CLineFile primes;
  if (toFile) {
    std::string warning;
    if (!OpenSearchOutputFile(options.file, options.outputMode == OUTPUT_FILE_APPEND, &primes,
                              &error, &warning)) {
      ReportFailure(err, ShownPath(options.file), error);
      report.Discard();
      return EXIT_STATUS_FAILED;
    }
    if (!warning.empty()) ReportFailure(err, options.file, warning);
  } else {
    std::fflush(out);
    primes.Attach(fileno(out));
  }
  if (options.resume) {
    const int resumed = ResumeSearch(options, &plan, &earlier, &lineEnd, err);
    if (resumed != EXIT_STATUS_OK) {
      report.Discard();
      return resumed;
    }
  }

  CJobHost host(&window);
  host.m_testStartTime = timeGetTime();
  host.m_searchStart = plan.start;
  host.m_searchEnd = plan.end;
  host.m_searchCount = plan.count;
  host.m_searchOddOnly = options.oddOnly;
  host.m_searchThreads = options.threads;
  host.m_searchRounds = options.accuracy + SEARCH_ROUNDS_BASE;
  // Lines in the file's or the stream's line end, or only counted.
  host.m_searchTextForm = options.outputMode == OUTPUT_NONE ? PRIME_TEXT_NONE
                          : std::strcmp(lineEnd, "\r\n") == 0 ? PRIME_TEXT_CRLF
                                                                : PRIME_TEXT_LF;
  host.ClearAbortRequest();

  CSearchConsole console(&window, &host, options, plan.start, &primes, err, earlier,
                         DecimalAsDouble(SubtractDecimal(plan.last, plan.first)));
  bool ran = true;
  if (plan.IsEmpty()) {
    // Nothing left to test (a part smaller than one candidate, or a resumed
    // run that had reached its end): only the report.
    WriteAndFlush(err, FormatSearchReport("0", 0, 0, earlier));
  } else {
    ran = RunJobOnConsole(&window, &host, SearchJobProc, &console);
  }
  const bool writeFailed = primes.Failed() || !primes.Close();
  const int status = SearchStatus(options, host, console, ran, writeFailed, primes.LastError(), err);
  if (!reporting) return status;
  SearchOutcome outcome = console.Outcome();
  outcome.interrupted = console.Interrupted();
  outcome.writeFailed = writeFailed;
  outcome.exitStatus = status;
  const std::string json =
      FormatSearchReportJson(options, earlier, outcome, DescribeMachine(), DescribeBuild());
  if (reportToOut ? !WriteAndFlush(out, json) : !report.Write(json)) {
    ReportFailure(err, "", WriteFailedMessage(reportToOut ? "" : options.reportFile, errno));
    return status == EXIT_STATUS_OK ? EXIT_STATUS_FAILED : status;
  }
  return status;
}
