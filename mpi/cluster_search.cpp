#include "mpi/cluster_search.h"

#include <mpi.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "cli/console_output.h"
#include "cli/exit_status.h"
#include "cli/resume_file.h"
#include "cli/search_plan.h"
#include "cli/search_report.h"
#include "jobs/job_limits.h"
#include "jobs/report_format.h"
#include "mpi/cluster_protocol.h"
#include "mpi/rank_search.h"
#include "mpi/stop_signal.h"
#include "output/line_file.h"
#include "platform/core/clock.h"
#include "resources/string_table.h"

namespace {

// How long a rank's loop waits for its job before it looks at MPI again.
constexpr int POLL_MS = 2;

void Fail(const std::string& what, const std::string& message) {
  WriteAndFlush(stderr, "zentrovar-mpi: " + (what.empty() ? "" : what + ": ") + message + "\n");
}

const char* LineEnd(int outputMode) {
  switch (outputMode) {
    case OUTPUT_DISPLAY:
      return "\n";
    case OUTPUT_FILE_NEW:
    case OUTPUT_FILE_APPEND:
      return "\r\n";
    default:
      return "";
  }
}

RankReport MakeReport(const RankCounts& counts, uint32_t threads) {
  RankReport report;
  std::memset(&report, 0, sizeof report);
  report.calculations = counts.calculations;
  report.primes = counts.primes;
  report.milliseconds = counts.milliseconds;
  report.threads = threads;
  report.aborted = counts.aborted ? 1 : 0;
  report.failed = counts.failed ? 1 : 0;
  report.overflow = counts.overflow ? 1 : 0;
  gethostname(report.host, sizeof report.host - 1);
  return report;
}

std::string FormatSeconds(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", ms / 1000, ms % 1000);
  return text;
}

std::string FormatRankLine(int rank, const RankReport& report) {
  return "ランク " + std::to_string(rank) + " : " + report.host + ", スレッド " +
         std::to_string(report.threads) + ", 計算回数 " + std::to_string(report.calculations) +
         ", 素数の数 " + std::to_string(report.primes) + ", " +
         FormatSeconds(report.milliseconds) + " 秒\n";
}

bool StopSignalled() { return StopSignal() != 0; }

// Rank 0's resume: the point read from the file (the cut line removed), the
// whole range moved past its last prime. EXIT_STATUS_OK or the status every
// rank ends with, the message written.
int ResumeOnRankZero(const SearchOptions& options, SearchPlan* whole, ResumePoint* point,
                     EarlierShare* earlier) {
  const uint32_t started = timeGetTime();
  std::string error, notice;
  switch (ResumeFromFile(options.file, options, whole, point, earlier, &error, &notice,
                         StopSignalled)) {
    case RESUME_OK:
      if (!notice.empty()) Fail(options.file, notice);
      return EXIT_STATUS_OK;
    case RESUME_UNREADABLE:
      Fail(options.file, error);
      return EXIT_STATUS_FAILED;
    case RESUME_REFUSED:
      Fail(options.file, error);
      return EXIT_STATUS_BAD_INPUT;
    case RESUME_INTERRUPTED:
      break;
  }
  WriteAndFlush(stderr, FormatSearchReport("0", 0, timeGetTime() - started, EarlierShare()) +
                            ToConsoleLines(FormatAbortLine()));
  return EXIT_STATUS_INTERRUPTED;
}

// The part of the range this rank runs, after the resume point that rank 0
// read from the file and broadcast, and the line end of the primes. A status
// other than EXIT_STATUS_OK, the same on every rank, when rank 0 refused the
// file or could not read it (it has said why).
int PlanRank(const SearchOptions& options, int rank, int ranks, SearchPlan* plan,
             EarlierShare* earlier, std::string* lineEnd) {
  std::string error;
  SearchPlan whole;
  if (!PlanSearchPart(options, 1, 1, &whole, &error)) {
    if (rank == 0) Fail("", error);
    return EXIT_STATUS_BAD_INPUT;
  }
  *lineEnd = LineEnd(options.outputMode);
  if (options.resume) {
    // Rank 0 alone reads the file; the others learn the prime to go on after.
    int status = EXIT_STATUS_OK;
    ResumePoint point;
    if (rank == 0) status = ResumeOnRankZero(options, &whole, &point, earlier);
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (status != EXIT_STATUS_OK) return status;
    int lengths[2] = {static_cast<int>(point.lastPrime.size()),
                      static_cast<int>(std::strlen(point.lineEnd))};
    MPI_Bcast(lengths, 2, MPI_INT, 0, MPI_COMM_WORLD);
    point.lastPrime.resize(static_cast<std::size_t>(lengths[0]));
    MPI_Bcast(&point.lastPrime[0], lengths[0], MPI_CHAR, 0, MPI_COMM_WORLD);
    // The file's own line end: "\r\n" (2) or "\n" (1).
    *lineEnd = lengths[1] == 1 ? "\n" : "\r\n";
    if (rank != 0 && !point.lastPrime.empty() &&
        !ResumeSearchPlan(options, point.lastPrime, &whole, &error)) {
      return EXIT_STATUS_BAD_INPUT;  // rank 0 moved the same plan past it
    }
  }
  if (!SplitSearchPlan(options, whole, static_cast<uint32_t>(rank + 1),
                       static_cast<uint32_t>(ranks), plan, &error)) {
    if (rank == 0) Fail("", error);
    return EXIT_STATUS_BAD_INPUT;
  }
  return EXIT_STATUS_OK;
}

// A rank other than 0: its primes to rank 0 under the credits, then DONE.
int RunWorkerRank(const SearchOptions& options, const SearchPlan& plan,
                  const std::string& lineEnd) {
  CRankSearch search(options, plan, lineEnd.c_str());
  search.Start();
  bool ended = false;
  int credits = BATCH_CREDITS;
  bool stopped = false, interrupted = false;
  std::string pending, inFlight;
  std::size_t sent = 0;  // the front of pending that has gone to rank 0
  MPI_Request request = MPI_REQUEST_NULL;
  for (;;) {
    if (!ended) {
      ended = search.Take(&pending, POLL_MS);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    if (StopSignal() != 0 && !interrupted) {
      interrupted = true;
      search.Abort();
    }
    int flag = 0;
    MPI_Status status;
    while (MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status), flag) {
      if (status.MPI_TAG == TAG_CREDIT) {
        int32_t given = 0;
        MPI_Recv(&given, 1, MPI_INT32_T, 0, TAG_CREDIT, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        credits += given;
      } else {
        MPI_Recv(nullptr, 0, MPI_BYTE, 0, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        stopped = true;
        search.Abort();
      }
    }
    // After a stop rank 0 drops what comes; nothing more needs sending.
    if (stopped) {
      pending.clear();
      sent = 0;
    }
    if (request != MPI_REQUEST_NULL) MPI_Test(&request, &flag, MPI_STATUS_IGNORE);
    // As many batches as the credits allow, one send at a time: a part with
    // many primes would otherwise move one batch per poll.
    while (request == MPI_REQUEST_NULL && credits > 0 && sent < pending.size()) {
      std::size_t cut = pending.size() - sent;
      if (cut > static_cast<std::size_t>(BATCH_BYTES)) {
        cut = pending.rfind('\n', sent + BATCH_BYTES - 1) + 1 - sent;
      }
      inFlight.assign(pending, sent, cut);
      sent += cut;
      MPI_Isend(&inFlight[0], static_cast<int>(inFlight.size()), MPI_BYTE, 0, TAG_DATA,
                MPI_COMM_WORLD, &request);
      --credits;
      MPI_Test(&request, &flag, MPI_STATUS_IGNORE);
    }
    // What was sent leaves the front in one step, not batch by batch.
    if (sent == pending.size() || sent > pending.size() / 2) {
      pending.erase(0, sent);
      sent = 0;
    }
    if (ended && pending.empty() && request == MPI_REQUEST_NULL) break;
  }
  const RankReport report = MakeReport(search.Counts(), options.threads);
  MPI_Send(&report, sizeof report, MPI_BYTE, 0, TAG_DONE, MPI_COMM_WORLD);
  return interrupted ? EXIT_STATUS_INTERRUPTED : EXIT_STATUS_OK;
}

// Rank 0's view of one part.
struct PartState {
  std::deque<std::string> batches;  // received, waiting for the part's turn
  bool done = false;
  RankReport report;
};

// Rank 0: its own part, then every other part in order, written as it comes.
class CClusterMerge {
 public:
  CClusterMerge(const SearchOptions& options, int ranks, CLineFile* out,
                const std::string& lineEnd)
      : m_options(options),
        m_parts(static_cast<std::size_t>(ranks)),
        m_out(out),
        m_lineEnd(lineEnd) {}

  int Run(const SearchPlan& plan, const EarlierShare& earlier);

 private:
  int Ranks() const { return static_cast<int>(m_parts.size()); }

  void Write(const std::string& text) {
    if (m_stopping || text.empty()) return;
    if (!m_out->WriteLines(text)) {
      m_writeFailed = true;
      Stop();
    }
  }

  void GiveCredit(int rank, int32_t credits) {
    if (m_parts[static_cast<std::size_t>(rank)].done || credits == 0) return;
    MPI_Send(&credits, 1, MPI_INT32_T, rank, TAG_CREDIT, MPI_COMM_WORLD);
  }

  // No more output: the ranks still running abort, held batches are dropped
  // and their credits given back, so that every rank can end.
  void Stop() {
    if (m_stopping) return;
    m_stopping = true;
    m_own->Abort();
    for (int rank = 1; rank < Ranks(); ++rank) {
      PartState& part = m_parts[static_cast<std::size_t>(rank)];
      if (part.done) continue;
      MPI_Send(nullptr, 0, MPI_BYTE, rank, TAG_STOP, MPI_COMM_WORLD);
      GiveCredit(rank, static_cast<int32_t>(part.batches.size()));
      part.batches.clear();
    }
  }

  void Receive();
  void Advance();
  bool AllDone() const {
    for (const PartState& part : m_parts) {
      if (!part.done) return false;
    }
    return true;
  }

  const SearchOptions& m_options;
  std::vector<PartState> m_parts;
  CLineFile* m_out;
  const std::string m_lineEnd;
  CRankSearch* m_own = nullptr;
  int m_current = 0;  // the part whose primes are written now
  bool m_stopping = false;
  bool m_writeFailed = false;
};

void CClusterMerge::Receive() {
  // At most what the ranks can have under way when this begins (their
  // batches under the credits, and their DONE): a credit given back here
  // brings another batch, so receiving until none is waiting would keep the
  // loop from the interrupt while the ranks outpace the writes.
  int left = (Ranks() - 1) * (BATCH_CREDITS + 1);
  int flag = 0;
  MPI_Status status;
  while (left-- > 0 &&
         (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status), flag)) {
    const int rank = status.MPI_SOURCE;
    PartState& part = m_parts[static_cast<std::size_t>(rank)];
    if (status.MPI_TAG == TAG_DONE) {
      MPI_Recv(&part.report, sizeof part.report, MPI_BYTE, rank, TAG_DONE, MPI_COMM_WORLD,
               MPI_STATUS_IGNORE);
      part.done = true;
      continue;
    }
    int bytes = 0;
    MPI_Get_count(&status, MPI_BYTE, &bytes);
    std::string batch(static_cast<std::size_t>(bytes), '\0');
    MPI_Recv(&batch[0], bytes, MPI_BYTE, rank, TAG_DATA, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    if (m_stopping) {
      GiveCredit(rank, 1);
    } else if (rank == m_current) {
      Write(batch);
      GiveCredit(rank, 1);
    } else {
      part.batches.push_back(std::move(batch));
    }
  }
}

void CClusterMerge::Advance() {
  while (!m_stopping && m_current < Ranks()) {
    PartState& part = m_parts[static_cast<std::size_t>(m_current)];
    const int32_t held = static_cast<int32_t>(part.batches.size());
    for (const std::string& batch : part.batches) Write(batch);
    part.batches.clear();
    GiveCredit(m_current, held);
    if (!part.done) return;
    // A part that ended early leaves a hole after it: the output ends here.
    if (part.report.aborted || part.report.failed) {
      Stop();
      return;
    }
    ++m_current;
  }
}

int CClusterMerge::Run(const SearchPlan& plan, const EarlierShare& earlier) {
  const uint32_t started = timeGetTime();
  CRankSearch own(m_options, plan, m_lineEnd.c_str());
  m_own = &own;
  own.Start();
  bool ownEnded = false;
  bool interrupted = false;
  std::string lines;
  for (;;) {
    if (!ownEnded) {
      ownEnded = own.Take(&lines, POLL_MS);
      // Part 1 is rank 0's own: its turn is first.
      Write(lines);
      lines.clear();
      if (ownEnded) {
        m_parts[0].report = MakeReport(own.Counts(), m_options.threads);
        m_parts[0].done = true;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    if (StopSignal() != 0 && !interrupted) {
      interrupted = true;
      Stop();
    }
    Receive();
    Advance();
    if (AllDone()) break;
  }

  uint64_t calculations = 0, primes = 0;
  bool aborted = false, failed = false, overflow = false;
  std::string rankLines;
  for (int rank = 0; rank < Ranks(); ++rank) {
    const RankReport& report = m_parts[static_cast<std::size_t>(rank)].report;
    calculations += report.calculations;
    primes += report.primes;
    aborted = aborted || report.aborted;
    failed = failed || report.failed;
    overflow = overflow || report.overflow;
    rankLines += FormatRankLine(rank, report);
  }
  std::string text = FormatSearchReport(std::to_string(calculations), primes,
                                        timeGetTime() - started, earlier);
  if (aborted || m_stopping) {
    text += ToConsoleLines(FormatAbortLine());
  } else if (overflow) {
    text += ToConsoleLines(FormatOverflowLine());
  }
  WriteAndFlush(stderr, text + rankLines);
  if (m_writeFailed) {
    Fail(m_options.outputMode == OUTPUT_DISPLAY ? "標準出力" : m_options.file,
         "書き込みに失敗しました");
    return EXIT_STATUS_FAILED;
  }
  for (int rank = 0; rank < Ranks(); ++rank) {
    if (m_parts[static_cast<std::size_t>(rank)].report.failed) {
      Fail("", "ランク " + std::to_string(rank) + " の検索を開始できませんでした");
      return EXIT_STATUS_FAILED;
    }
  }
  if (interrupted || aborted) return EXIT_STATUS_INTERRUPTED;
  return EXIT_STATUS_OK;
}

// The primes' file, or standard output; false when the file cannot be opened.
bool OpenOutput(const SearchOptions& options, CLineFile* out) {
  if (options.outputMode == OUTPUT_FILE_NEW || options.outputMode == OUTPUT_FILE_APPEND) {
    return out->Open(options.file, options.outputMode == OUTPUT_FILE_APPEND);
  }
  out->Attach(STDOUT_FILENO);
  return true;
}

}  // namespace

int RunClusterSearch(const SearchOptions& options) {
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  SearchPlan plan;
  EarlierShare earlier;
  std::string lineEnd;
  const int planned = PlanRank(options, rank, ranks, &plan, &earlier, &lineEnd);
  if (planned != EXIT_STATUS_OK) return planned;
  // Rank 0 opens the output before any rank starts; a failure stops them all.
  // Its writes leave whole lines only, also when one fails.
  CLineFile out;
  int opened = 1;
  if (rank == 0) {
    opened = OpenOutput(options, &out) ? 1 : 0;
    if (!opened) {
      Fail(options.file, std::string(LoadStringResource(IDS_FILE_OPEN_FAILED)) + " (" +
                             std::strerror(out.LastError()) + ")");
    }
  }
  MPI_Bcast(&opened, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (!opened) return EXIT_STATUS_FAILED;
  if (rank != 0) return RunWorkerRank(options, plan, lineEnd);

  CClusterMerge merge(options, ranks, &out, lineEnd);
  return merge.Run(plan, earlier);
}
