#include "mpi/cluster_search.h"

#include <mpi.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/candidate_range.h"
#include "console/console_output.h"
#include "console/exit_status.h"
#include "console/resume_file.h"
#include "console/search_output_file.h"
#include "console/search_plan.h"
#include "console/search_report.h"
#include "jobs/job_limits.h"
#include "jobs/report_format.h"
#include "mpi/flow/cluster_merge.h"
#include "mpi/flow/cluster_protocol.h"
#include "mpi/flow/rank_backlog.h"
#include "mpi/flow/rank_pieces.h"
#include "mpi/flow/rank_search.h"
#include "mpi/flow/rank_sender.h"
#include "mpi/mpi_link.h"
#include "mpi/mpi_wait.h"
#include "mpi/stop_signal.h"
#include "output/line_file.h"
#include "platform/core/clock.h"

namespace {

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

std::string FormatSeconds(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", ms / 1000, ms % 1000);
  return text;
}

// Every rank's host name, on every rank: what the message of a lost rank
// names (rank 0's of another rank, whose report never comes, and another
// rank's of rank 0).
std::vector<std::string> GatherHostNames(int ranks) {
  char name[sizeof(RankReport().host)];
  std::memset(name, 0, sizeof name);
  gethostname(name, sizeof name - 1);
  std::vector<char> names(sizeof name * static_cast<std::size_t>(ranks));
  AwaitAllgather(name, sizeof name, names.data());
  std::vector<std::string> hosts;
  for (std::size_t at = 0; at < names.size(); at += sizeof name) {
    hosts.emplace_back(&names[at], strnlen(&names[at], sizeof name));
  }
  return hosts;
}

// The rank's counts, and what its flow held in memory at most and put in
// its spool file.
std::string FormatRankLine(int rank, const RankReport& report) {
  return "ランク " + std::to_string(rank) + " : " + report.host + ", スレッド " +
         std::to_string(report.threads) + ", 計算回数 " + std::to_string(report.calculations) +
         ", 素数の数 " + std::to_string(report.primes) + ", " +
         FormatSeconds(report.milliseconds) + " 秒, 最大保持 " +
         std::to_string(report.heldAtMost) + " バイト, 一時ファイル " +
         std::to_string(report.spooled) + " バイト\n";
}

bool StopSignalled() { return StopSignal() != 0; }

// The primes' file, locked for the run, or standard output; false, the
// message written, when the file cannot be opened or another run writes it.
bool OpenOutput(const SearchOptions& options, CLineFile* out) {
  if (options.outputMode != OUTPUT_FILE_NEW && options.outputMode != OUTPUT_FILE_APPEND) {
    out->Attach(STDOUT_FILENO);
    return true;
  }
  std::string message = options.resume ? ResumeFileKindMessage(options.file) : std::string();
  if (!message.empty()) {
    Fail(options.file, message);
    return false;
  }
  std::string warning;
  if (!OpenSearchOutputFile(options.file, options.outputMode == OUTPUT_FILE_APPEND, out, &message,
                            &warning)) {
    Fail(options.file, message);
    return false;
  }
  if (!warning.empty()) Fail(options.file, warning);
  return true;
}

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
  return StoppedExitStatus();
}

// The part of the range this rank runs, after the resume point that rank 0
// read from the file and broadcast, and the line end of the primes. Rank 0
// opens the output into out first, before any rank starts, and holds the
// file locked from before its resume point is read. A status other than
// EXIT_STATUS_OK, the same on every rank, when rank 0 could not open the
// file, refused it or could not read it (it has said why).
int PlanRank(const SearchOptions& options, int rank, int ranks, SearchPlan* whole,
             ClusterPieces* plan, std::vector<SearchPlan>* pieces, EarlierShare* earlier,
             std::string* lineEnd, CLineFile* out) {
  std::string error;
  if (!PlanSearchPart(options, 1, 1, whole, &error)) {
    if (rank == 0) Fail("", error);
    return EXIT_STATUS_BAD_INPUT;
  }
  *lineEnd = LineEnd(options.outputMode);
  int opened = 1;
  if (rank == 0) opened = OpenOutput(options, out) ? 1 : 0;
  AwaitBcast(&opened, 1, MPI_INT, 0);
  if (!opened) return EXIT_STATUS_FAILED;
  if (options.resume) {
    // Rank 0 alone reads the file; the others learn the prime to go on after.
    int status = EXIT_STATUS_OK;
    ResumePoint point;
    if (rank == 0) status = ResumeOnRankZero(options, whole, &point, earlier);
    AwaitBcast(&status, 1, MPI_INT, 0);
    if (status != EXIT_STATUS_OK) return status;
    int lengths[2] = {static_cast<int>(point.lastPrime.size()),
                      static_cast<int>(std::strlen(point.lineEnd))};
    AwaitBcast(lengths, 2, MPI_INT, 0);
    point.lastPrime.resize(static_cast<std::size_t>(lengths[0]));
    AwaitBcast(&point.lastPrime[0], lengths[0], MPI_CHAR, 0);
    // The file's own line end: "\r\n" (2) or "\n" (1).
    *lineEnd = lengths[1] == 1 ? "\n" : "\r\n";
    if (rank != 0 && !point.lastPrime.empty() &&
        !ResumeSearchPlan(options, point.lastPrime, whole, &error)) {
      return EXIT_STATUS_BAD_INPUT;  // rank 0 moved the same plan past it
    }
  }
  *plan = PlanClusterPieces(options, *whole, ranks, lineEnd->size());
  if (!RankPieces(options, *whole, rank, ranks, plan->count, pieces, &error)) {
    if (rank == 0) Fail("", error);
    return EXIT_STATUS_BAD_INPUT;
  }
  return EXIT_STATUS_OK;
}

// A rank other than 0: its pieces, their primes to rank 0 under the credits;
// a spool file only when a piece may not fit the backlog's memory.
int RunWorkerRank(const SearchOptions& options, const SearchPlan& whole,
                  const ClusterPieces& plan, std::vector<SearchPlan> pieces,
                  const std::string& lineEnd, const ClusterTimes& times,
                  const std::vector<std::string>& hosts, bool* rankLost) {
  const ClusterFlowSizes sizes = DefaultClusterFlowSizes();
  CRankBacklog backlog(sizes.backlogMemory, plan.mayOutgrowBacklog);
  const int held = static_cast<int>(pieces.size());
  CRankSearch search(options, std::move(pieces), lineEnd.c_str(), &backlog, sizes.queueBudget,
                     /*more=*/true);
  search.Start();
  CMpiLink link;
  CRankSender sender(&link, sizes, StopSignalled, times);
  sender.AskForPieces(
      [&](uint32_t index, SearchPlan* piece) {
        return ClusterPiece(options, whole, plan.count, index, piece);
      },
      held, plan.held);
  sender.Run(&search, &backlog, options.threads);
  if (sender.RankZeroLost()) {
    // No stop will come, and mpirun may not see rank 0 gone (a host cut
    // off the network): the rank ends on its own, its sends to rank 0 not
    // waited for.
    link.Drop();
    *rankLost = true;
    Fail("", "ランク " + std::to_string(link.Rank()) + " (" +
                 hosts[static_cast<std::size_t>(link.Rank())] + "): ランク 0 (" + hosts[0] +
                 ") から " + std::to_string(times.rankTimeoutMs / 1000) +
                 " 秒間何も届かないか、接続が切れました。このランクを終了します");
    return EXIT_STATUS_FAILED;
  }
  return sender.Interrupted() ? StoppedExitStatus() : EXIT_STATUS_OK;
}

// Rank 0: its own pieces and every other rank's, in order, written as they
// come; then the report of what was written.
int RunRankZero(const SearchOptions& options, const SearchPlan& whole, const ClusterPieces& plan,
                std::vector<SearchPlan> pieces, const EarlierShare& earlier,
                const std::string& lineEnd, const ClusterTimes& times,
                const std::vector<std::string>& hosts, CLineFile* out, bool* rankLost) {
  const uint32_t started = timeGetTime();
  const ClusterFlowSizes sizes = DefaultClusterFlowSizes();
  CRankBacklog backlog(sizes.backlogMemory, plan.mayOutgrowBacklog);
  CRankSearch own(options, std::move(pieces), lineEnd.c_str(), &backlog, sizes.queueBudget,
                  /*more=*/true);
  own.Start();
  CMpiLink link;
  CClusterMerge merge(&link, out, sizes, plan.count, StopSignalled, times);
  merge.HandOutOnDemand(
      [&](uint32_t index, SearchPlan* piece) {
        return ClusterPiece(options, whole, plan.count, index, piece);
      },
      plan.held);
  merge.Run(&own, &backlog, options.threads);
  const int lost = merge.LostRank();
  if (lost >= 0) link.Drop();

  uint64_t calculations = 0, primes = 0;
  bool aborted = false, failed = false, overflow = false;
  std::string rankLines;
  for (int rank = 0; rank < link.Ranks(); ++rank) {
    const RankReport& report = merge.Reports()[static_cast<std::size_t>(rank)];
    if (report.host[0] == '\0') {
      // No report came: the job ended without this rank.
      rankLines += "ランク " + std::to_string(rank) + " : " +
                   hosts[static_cast<std::size_t>(rank)] + ", 報告なし\n";
      continue;
    }
    calculations += report.calculations;
    primes += report.primes;
    aborted = aborted || report.aborted;
    failed = failed || report.failed;
    overflow = overflow || report.overflow;
    rankLines += FormatRankLine(rank, report);
  }
  std::string calculationsText = std::to_string(calculations);
  if (merge.Stopped() && !lineEnd.empty()) {
    // The output ended early: the report is of what the file holds, the
    // primes up to its last line and the candidates up to that prime.
    primes = merge.LinesWritten();
    calculationsText = merge.LastWritten().empty()
                           ? "0"
                           : CandidatesBelow(whole.start, AddDecimal(merge.LastWritten(), "1"),
                                             options.oddOnly);
  }
  std::string text =
      FormatSearchReport(calculationsText, primes, timeGetTime() - started, earlier);
  if (lost >= 0) {
    // Not an abort of the user's: the job ends for the rank it lost.
  } else if (aborted || merge.Stopped()) {
    text += ToConsoleLines(FormatAbortLine());
  } else if (overflow) {
    text += ToConsoleLines(FormatOverflowLine());
  }
  WriteAndFlush(stderr, text + rankLines);
  if (lost >= 0) {
    *rankLost = true;
    Fail("", "ランク " + std::to_string(lost) + " (" + hosts[static_cast<std::size_t>(lost)] +
                 ") から " + std::to_string(times.rankTimeoutMs / 1000) +
                 " 秒間何も届かないか、接続が切れました。そのランクなしでジョブを終了します "
                 "(ファイルは --resume --append で続けられます)");
    return EXIT_STATUS_FAILED;
  }
  if (merge.WriteFailed()) {
    Fail(options.outputMode == OUTPUT_DISPLAY ? "標準出力" : options.file,
         std::string("書き込みに失敗しました (") + std::strerror(out->LastError()) + ")");
    return EXIT_STATUS_FAILED;
  }
  for (int rank = 0; rank < link.Ranks(); ++rank) {
    if (merge.Reports()[static_cast<std::size_t>(rank)].failed) {
      Fail("", "ランク " + std::to_string(rank) + " の検索を開始できませんでした");
      return EXIT_STATUS_FAILED;
    }
  }
  if (merge.Interrupted() || aborted) return StoppedExitStatus();
  return EXIT_STATUS_OK;
}

}  // namespace

int RunClusterSearch(const SearchOptions& options, int rankTimeoutSeconds, bool* rankLost) {
  *rankLost = false;
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  const std::vector<std::string> hosts = GatherHostNames(ranks);
  const ClusterTimes times = ClusterTimesFor(rankTimeoutSeconds);
  SearchPlan whole;
  ClusterPieces plan;
  std::vector<SearchPlan> pieces;
  EarlierShare earlier;
  std::string lineEnd;
  // Rank 0's writes leave whole lines only, also when one fails.
  CLineFile out;
  const int planned =
      PlanRank(options, rank, ranks, &whole, &plan, &pieces, &earlier, &lineEnd, &out);
  if (planned != EXIT_STATUS_OK) return planned;
  // Each rank begins with its first piece (number rank) and asks for the
  // rest as it goes.
  if (pieces.size() > 1) pieces.resize(1);
  if (rank != 0) {
    return RunWorkerRank(options, whole, plan, std::move(pieces), lineEnd, times, hosts,
                         rankLost);
  }

  return RunRankZero(options, whole, plan, std::move(pieces), earlier, lineEnd, times, hosts,
                     &out, rankLost);
}
