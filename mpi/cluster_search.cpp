#include "mpi/cluster_search.h"

#include <fcntl.h>
#include <mpi.h>
#include <unistd.h>

#include <cerrno>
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
#include "engine/job_limits.h"
#include "engine/report_format.h"
#include "mpi/cluster_protocol.h"
#include "mpi/rank_search.h"
#include "mpi/stop_signal.h"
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

// Writes text, whole lines, all of it; false on a failed write.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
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

// The part of the range this rank runs, after the resume point that rank 0
// read from the file and broadcast. False on every rank when rank 0 refused
// the file (it has said why).
bool PlanRank(const SearchOptions& options, int rank, int ranks, SearchPlan* plan,
              EarlierShare* earlier) {
  std::string error;
  SearchPlan whole;
  if (!PlanSearchPart(options, 1, 1, &whole, &error)) {
    if (rank == 0) Fail("", error);
    return false;
  }
  if (options.resume) {
    // Rank 0 alone reads the file; the others learn the prime to go on after.
    int ok = 1;
    ResumePoint point;
    if (rank == 0) {
      ok = ReadResumePoint(options.file, options, whole, &point, &error) ? 1 : 0;
      if (ok && point.cutBytes > 0) {
        ok = RemoveCutLine(options.file, point, &error) ? 1 : 0;
        if (ok) {
          Fail(options.file, "途中で切れた最後の行 (" + std::to_string(point.cutBytes) +
                                 " バイト) を削除しました");
        }
      }
      if (!ok) Fail(options.file, error);
    }
    MPI_Bcast(&ok, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (!ok) return false;
    int length = static_cast<int>(point.lastPrime.size());
    MPI_Bcast(&length, 1, MPI_INT, 0, MPI_COMM_WORLD);
    point.lastPrime.resize(static_cast<std::size_t>(length));
    MPI_Bcast(&point.lastPrime[0], length, MPI_CHAR, 0, MPI_COMM_WORLD);
    if (!point.lastPrime.empty()) {
      if (!ResumeSearchPlan(options, point.lastPrime, &whole, &error)) {
        if (rank == 0) Fail(options.file, error);
        return false;
      }
      earlier->resumedAfter = point.lastPrime;
      earlier->calculations = whole.skipped;
      earlier->primes = point.primesKept;
    }
  }
  if (!SplitSearchPlan(options, whole, static_cast<uint32_t>(rank + 1),
                       static_cast<uint32_t>(ranks), plan, &error)) {
    if (rank == 0) Fail("", error);
    return false;
  }
  return true;
}

// A rank other than 0: its primes to rank 0 under the credits, then DONE.
int RunWorkerRank(const SearchOptions& options, const SearchPlan& plan) {
  CRankSearch search(options, plan, LineEnd(options.outputMode));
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
  CClusterMerge(const SearchOptions& options, int ranks, int fd)
      : m_options(options), m_parts(static_cast<std::size_t>(ranks)), m_fd(fd) {}

  int Run(const SearchPlan& plan, const EarlierShare& earlier);

 private:
  int Ranks() const { return static_cast<int>(m_parts.size()); }

  void Write(const std::string& text) {
    if (m_stopping || text.empty()) return;
    if (!WriteAll(m_fd, text)) {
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
  int m_fd;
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
  CRankSearch own(m_options, plan, LineEnd(m_options.outputMode));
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

int OpenOutput(const SearchOptions& options) {
  switch (options.outputMode) {
    case OUTPUT_FILE_NEW:
      return open(options.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    case OUTPUT_FILE_APPEND:
      return open(options.file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    default:
      return STDOUT_FILENO;
  }
}

}  // namespace

int RunClusterSearch(const SearchOptions& options) {
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  SearchPlan plan;
  EarlierShare earlier;
  if (!PlanRank(options, rank, ranks, &plan, &earlier)) return EXIT_STATUS_BAD_INPUT;
  // Rank 0 opens the output before any rank starts; a failure stops them all.
  int fd = -1;
  int opened = 1;
  if (rank == 0) {
    fd = OpenOutput(options);
    opened = fd >= 0 ? 1 : 0;
    if (!opened) {
      Fail(options.file, std::string(LoadStringResource(IDS_FILE_OPEN_FAILED)) + " (" +
                             std::strerror(errno) + ")");
    }
  }
  MPI_Bcast(&opened, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (!opened) return EXIT_STATUS_FAILED;
  if (rank != 0) return RunWorkerRank(options, plan);

  CClusterMerge merge(options, ranks, fd);
  const int status = merge.Run(plan, earlier);
  if (fd > STDOUT_FILENO) close(fd);
  return status;
}
