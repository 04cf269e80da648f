// The cluster search's flow with every rank on a thread of its own, over a
// link in memory, with a window, batches and budgets far smaller than a
// part: the whole range's bytes in order whatever the number of ranks,
// every rank within its budget (its backlog spooling the rest), every
// message received and no rank left waiting; a full disk, an interrupt and
// a rank that cannot start end the output early with whole lines and every
// rank. A flow that loses a credit deadlocks, which the link reports at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/search_options.h"
#include "console/search_plan.h"
#include "jobs/job_limits.h"
#include "mpi/flow/cluster_merge.h"
#include "mpi/flow/rank_pieces.h"
#include "mpi/flow/rank_sender.h"
#include "output/line_file.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/prime_oracle.h"
#include "tests/cluster/memory_link.h"

namespace {

// Sizes far below a part's output (about 300 KB a rank here): two batches
// of 4 KiB under way, 16 KiB of backlog in memory, a queue of 16 KiB.
const ClusterFlowSizes kSizes{4096, 2, 16384, 16384};

constexpr uint32_t kThreads = 2;

SearchOptions RangeOptions(const std::string& start, const std::string& end) {
  SearchOptions options;
  options.start = start;
  options.end = end;
  options.oddOnly = 1;
  options.threads = kThreads;
  options.outputMode = OUTPUT_FILE_NEW;
  return options;
}

// The pieces of whole for ranks ranks writing CR LF lines.
uint32_t PieceCount(const SearchOptions& options, const SearchPlan& whole, int ranks) {
  return PlanClusterPieces(options, whole, ranks, 2).count;
}

// What a rank's flow held, from the objects themselves.
struct RankFlow {
  std::size_t queuePeak = 0;
  std::size_t largestBlock = 0;
  std::size_t backlogPeak = 0;
  uint64_t spooled = 0;
  bool linked = false;
};

struct ClusterResult {
  std::vector<RankReport> reports;
  std::vector<RankFlow> flows;
  bool deadlocked = false;
  std::size_t unreceived = 0;
  bool stopped = false;
  bool writeFailed = false;
  uint64_t linesWritten = 0;
  int lostRank = -1;
  std::string file;
};

// A rank lost to the network after its first sends, and how long rank 0
// waits for a rank's sign of life.
struct LinkCut {
  int rank = -1;
  int sendsBeforeCut = 0;
  ClusterTimes times;
};

// Runs every rank of a cluster search of whole on threads, rank 0 on this
// one writing to path; interrupted(rank) is the rank's stop signal.
ClusterResult RunCluster(const std::vector<SearchOptions>& options, const SearchPlan& whole,
                         const std::string& path,
                         const std::function<bool(int)>& interrupted = [](int) { return false; },
                         const LinkCut& cut = LinkCut()) {
  const int ranks = static_cast<int>(options.size());
  ClusterResult result;
  result.flows.resize(options.size());
  CMemoryFabric fabric(ranks);
  std::unique_ptr<CCutLink> cutLink;
  if (cut.rank > 0) cutLink = std::make_unique<CCutLink>(&fabric, cut.rank, ranks, cut.sendsBeforeCut);
  std::vector<std::thread> threads;
  std::vector<RankReport> senderReports(options.size());
  for (int rank = 1; rank < ranks; ++rank) {
    threads.emplace_back([&, rank] {
      std::vector<SearchPlan> pieces;
      std::string error;
      EXPECT_TRUE(RankPieces(options[rank], whole, rank, ranks, PieceCount(options[rank], whole, ranks),
                             &pieces, &error))
          << error;
      std::unique_ptr<CMemoryLink> own;
      CClusterLink* link = cutLink && rank == cut.rank ? static_cast<CClusterLink*>(cutLink.get())
                                                        : nullptr;
      if (link == nullptr) {
        own = std::make_unique<CMemoryLink>(&fabric, rank, ranks);
        link = own.get();
      }
      CRankBacklog backlog(kSizes.backlogMemory, true);
      // Its first piece; the rest on demand, as zentrovar-mpi runs.
      if (pieces.size() > 1) pieces.resize(1);
      CRankSearch search(options[rank], pieces, "\r\n", &backlog, kSizes.queueBudget, true);
      search.Start();
      CRankSender sender(link, kSizes, [&] { return interrupted(rank); }, cut.times);
      const uint32_t count = PieceCount(options[rank], whole, ranks);
      sender.AskForPieces(
          [&, count](uint32_t index, SearchPlan* piece) {
            return ClusterPiece(options[rank], whole, count, index, piece);
          },
          static_cast<int>(pieces.size()));
      RankFlow& flow = result.flows[rank];
      flow.linked = sender.Run(&search, &backlog, kThreads);
      senderReports[rank] = sender.Report();
      flow.queuePeak = search.QueuePeak();
      flow.largestBlock = search.QueueLargestBlock();
      flow.backlogPeak = backlog.PeakMemory();
      flow.spooled = backlog.Spooled();
    });
  }
  {
    std::vector<SearchPlan> pieces;
    std::string error;
    EXPECT_TRUE(
        RankPieces(options[0], whole, 0, ranks, PieceCount(options[0], whole, ranks), &pieces, &error))
        << error;
    CMemoryLink link(&fabric, 0, ranks);
    CLineFile out;
    EXPECT_TRUE(out.Open(path, false));
    CRankBacklog backlog(kSizes.backlogMemory, true);
    if (pieces.size() > 1) pieces.resize(1);
    CRankSearch own(options[0], pieces, "\r\n", &backlog, kSizes.queueBudget, true);
    own.Start();
    CClusterMerge merge(&link, &out, kSizes, PieceCount(options[0], whole, ranks),
                        [&] { return interrupted(0); }, cut.times);
    const uint32_t count = PieceCount(options[0], whole, ranks);
    merge.HandOutOnDemand([&, count](uint32_t index, SearchPlan* piece) {
      return ClusterPiece(options[0], whole, count, index, piece);
    });
    RankFlow& flow = result.flows[0];
    flow.linked = merge.Run(&own, &backlog, kThreads);
    result.reports = merge.Reports();
    result.stopped = merge.Stopped();
    result.writeFailed = merge.WriteFailed();
    result.linesWritten = merge.LinesWritten();
    result.lostRank = merge.LostRank();
    flow.queuePeak = own.QueuePeak();
    flow.largestBlock = own.QueueLargestBlock();
    flow.backlogPeak = backlog.PeakMemory();
    flow.spooled = backlog.Spooled();
    out.Close();
  }
  // The lost rank's waits fail from now on (in zentrovar-mpi, mpirun ends
  // it once rank 0 has gone); the ranks still there end as they can.
  if (cutLink) cutLink->Release();
  for (std::thread& thread : threads) thread.join();
  result.deadlocked = fabric.Deadlocked();
  result.unreceived = fabric.Unreceived();
  result.file = ReadWholeFile(path);
  return result;
}

// The same bytes; else where they part (a diff of megabytes would not help).
::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes, " << expected.size()
                                       << " expected; they differ from byte " << at << ": \""
                                       << got.substr(at, 40) << "\" for \""
                                       << expected.substr(at, 40) << "\"";
}

// Every rank linked to its end, nothing left unreceived, no deadlock.
void ExpectEveryRankEnded(const ClusterResult& result) {
  EXPECT_FALSE(result.deadlocked) << "a rank waits for a message that never comes";
  EXPECT_EQ(result.unreceived, 0u);
  for (std::size_t rank = 0; rank < result.flows.size(); ++rank) {
    EXPECT_TRUE(result.flows[rank].linked) << "rank " << rank;
  }
}

// Whole CR LF lines, each a prime of the expected list, from its start.
void ExpectPrefixOf(const std::string& file, const std::string& expected) {
  ASSERT_LE(file.size(), expected.size());
  EXPECT_TRUE(SameBytes(file, expected.substr(0, file.size()))) << "not a prefix of the primes";
  if (!file.empty()) {
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  }
}

class ClusterFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zentrovar-cluster-flow-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
    std::string error;
    ASSERT_TRUE(PlanSearchPart(RangeOptions(kStart, kEnd), 1, 1, &whole, &error)) << error;
    expected = OraclePrimes(kStart, kEnd, 0, 1, "\r\n");
  }

  void TearDown() override { unlink(path.c_str()); }

  const std::string kStart = "2";
  const std::string kEnd = "2000000";
  std::string path;
  SearchPlan whole;
  std::string expected;
};

TEST_F(ClusterFlowTest, EveryRankCountWritesTheRangesBytesEachRankWithinItsBudget) {
  for (int ranks : {1, 2, 3, 4}) {
    SCOPED_TRACE("ranks " + std::to_string(ranks));
    const ClusterResult result =
        RunCluster(std::vector<SearchOptions>(ranks, RangeOptions(kStart, kEnd)), whole,
                   path);
    ExpectEveryRankEnded(result);
    EXPECT_TRUE(SameBytes(result.file, expected));
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.linesWritten, 148933u);  // the primes below 2000000
    uint64_t spooled = 0;
    for (int rank = 0; rank < ranks; ++rank) {
      SCOPED_TRACE("rank " + std::to_string(rank));
      const RankFlow& flow = result.flows[rank];
      const RankReport& report = result.reports[rank];
      // The queue: its budget and what the segments in flight add; the
      // backlog: its memory and one drain of the queue; the rest of what the
      // rank held: its batches under way (rank 0: its writer's queue, a
      // window's batches and one more, and the room of a written batch kept
      // for the next, at most twice a batch's).
      EXPECT_LE(flow.queuePeak, kSizes.queueBudget + (4 * kThreads + 4) * flow.largestBlock);
      EXPECT_LE(flow.backlogPeak, kSizes.backlogMemory + flow.queuePeak);
      const uint64_t rest = report.heldAtMost - flow.queuePeak - flow.backlogPeak;
      EXPECT_LE(rest, rank == 0 ? (kSizes.credits + 3) * kSizes.batchBytes
                                : kSizes.credits * kSizes.batchBytes);
      EXPECT_EQ(report.spooled, flow.spooled);
      spooled += flow.spooled;
    }
    // The parts are far larger than the budgets: with more than one rank,
    // the ranks whose pieces wait spool them.
    if (ranks > 1) {
      EXPECT_GT(spooled, 0u);
    }
  }
}

// Rank 0's disk runs full: the file keeps whole lines, the count of them is
// what was written, and every rank ends.
TEST_F(ClusterFlowTest, AFullDiskLeavesWholeLinesAndEndsEveryRank) {
  FailLineWritesAfter(40);
  const ClusterResult result =
      RunCluster(std::vector<SearchOptions>(3, RangeOptions(kStart, kEnd)), whole, path);
  FailLineWritesAfter(-1);
  ExpectEveryRankEnded(result);
  EXPECT_TRUE(result.writeFailed);
  EXPECT_TRUE(result.stopped);
  ASSERT_FALSE(result.file.empty());
  ExpectPrefixOf(result.file, expected);
  EXPECT_LT(result.file.size(), expected.size());
  EXPECT_EQ(result.linesWritten, static_cast<uint64_t>(std::count(result.file.begin(),
                                                                  result.file.end(), '\n')));
}

// An interrupt reaches every rank once rank 0 has written some lines: the
// file is a prefix with no gap, and every rank ends.
TEST_F(ClusterFlowTest, AnInterruptLeavesAPrefixAndEndsEveryRank) {
  std::atomic<bool> signalled{false};
  const ClusterResult result = RunCluster(
      std::vector<SearchOptions>(4, RangeOptions(kStart, kEnd)), whole, path, [&](int rank) {
        struct stat info;
        if (rank == 0 && stat(path.c_str(), &info) == 0 && info.st_size > 50000) {
          signalled = true;
        }
        return signalled.load();
      });
  ExpectEveryRankEnded(result);
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.writeFailed);
  ExpectPrefixOf(result.file, expected);
  EXPECT_GT(result.file.size(), 50000u);
  EXPECT_LT(result.file.size(), expected.size());
  for (const RankReport& report : result.reports) EXPECT_EQ(report.aborted, 1);
}

// A rank whose search cannot start ends the output right before its first
// piece: everything before it is there, nothing after it.
TEST_F(ClusterFlowTest, ARankThatCannotStartEndsTheOutputBeforeItsFirstPiece) {
  std::vector<SearchOptions> options(3, RangeOptions(kStart, kEnd));
  options[2].threads = 0;  // the engine starts no worker
  std::vector<SearchPlan> pieces;
  std::string error;
  ASSERT_TRUE(RankPieces(options[2], whole, 2, 3, PieceCount(options[2], whole, 3), &pieces, &error));
  const ClusterResult result = RunCluster(options, whole, path);
  ExpectEveryRankEnded(result);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.reports[2].failed, 1);
  EXPECT_TRUE(SameBytes(result.file, OraclePrimes(kStart, pieces[0].start, 0, 1, "\r\n")));
}

// A rank timeout shorter than a run here (a rank waits longer than that for
// its turn), and heartbeats well within it.
const ClusterTimes kShortTimes{400, 40};

// A rank that falls silent for the rank timeout (its cable pulled after a
// few messages of its first piece, or before it sent anything) ends the
// job: rank 0 names it, and the file holds every piece before the one it
// owes, no more. With the ranks' heartbeats, the ranks that are there are
// not taken as lost however long they wait for their turn.
TEST_F(ClusterFlowTest, ARankSilentForTheTimeoutIsLostAndTheFileEndsBeforeItsPiece) {
  for (int sends : {0, 3}) {
    SCOPED_TRACE("sends before the cut " + std::to_string(sends));
    LinkCut cut;
    cut.rank = 1;
    cut.sendsBeforeCut = sends;
    cut.times = kShortTimes;
    const ClusterResult result =
        RunCluster(std::vector<SearchOptions>(3, RangeOptions(kStart, kEnd)), whole, path,
                   [](int) { return false; }, cut);
    EXPECT_EQ(result.lostRank, 1);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.writeFailed);
    ExpectPrefixOf(result.file, expected);
    EXPECT_LT(result.file.size(), expected.size());
    EXPECT_EQ(result.linesWritten, static_cast<uint64_t>(std::count(result.file.begin(),
                                                                    result.file.end(), '\n')));
    // Every piece before rank 1's first is whole (rank 0's included, however
    // long it takes), and nothing of rank 1's second piece is there.
    std::vector<SearchPlan> pieces;
    std::string error;
    ASSERT_TRUE(RankPieces(RangeOptions(kStart, kEnd), whole, 1, 3,
                           PieceCount(RangeOptions(kStart, kEnd), whole, 3), &pieces, &error));
    ASSERT_GE(pieces.size(), 2u);
    const std::string before = OraclePrimes(kStart, pieces[0].start, 0, 1, "\r\n");
    if (sends == 0) {
      EXPECT_TRUE(SameBytes(result.file, before));
    } else {
      EXPECT_GE(result.file.size(), before.size());
      EXPECT_LE(result.file.size(), OraclePrimes(kStart, pieces[1].start, 0, 1, "\r\n").size());
    }
  }
}

// Heartbeats on, nothing lost: the same bytes as without them, no rank
// taken as lost, every rank ended.
TEST_F(ClusterFlowTest, HeartbeatsLeaveTheBytesAndLoseNoRank) {
  LinkCut none;
  none.times = kShortTimes;
  const ClusterResult result =
      RunCluster(std::vector<SearchOptions>(3, RangeOptions(kStart, kEnd)), whole, path,
                 [](int) { return false; }, none);
  EXPECT_FALSE(result.deadlocked);
  EXPECT_EQ(result.lostRank, -1);
  EXPECT_FALSE(result.stopped);
  EXPECT_TRUE(SameBytes(result.file, expected));
  for (const RankFlow& flow : result.flows) EXPECT_TRUE(flow.linked);
}

// Rank 0 is there but says nothing (its process stopped, its host cut off
// the network): a rank that has sent what its credits allow hears nothing
// for the rank timeout, takes rank 0 as lost and ends on its own, its
// search aborted and its primes dropped (the search's threads end too: the
// test would hang on them otherwise).
TEST_F(ClusterFlowTest, ARankWhoseRankZeroIsSilentForTheTimeoutEndsOnItsOwn) {
  CMemoryFabric fabric(2);
  CMemoryLink silent(&fabric, 0, 2);
  CMemoryLink link(&fabric, 1, 2);
  const SearchOptions options = RangeOptions(kStart, kEnd);
  const uint32_t count = PieceCount(options, whole, 2);
  std::vector<SearchPlan> pieces;
  std::string error;
  ASSERT_TRUE(RankPieces(options, whole, 1, 2, count, &pieces, &error)) << error;
  pieces.resize(1);
  CRankBacklog backlog(kSizes.backlogMemory, true);
  CRankSearch search(options, pieces, "\r\n", &backlog, kSizes.queueBudget, true);
  ASSERT_TRUE(search.Start());
  CRankSender sender(&link, kSizes, [] { return false; }, kShortTimes);
  sender.AskForPieces(
      [&](uint32_t index, SearchPlan* piece) {
        return ClusterPiece(options, whole, count, index, piece);
      },
      1);
  EXPECT_FALSE(sender.Run(&search, &backlog, kThreads));
  EXPECT_TRUE(sender.RankZeroLost());
  EXPECT_FALSE(fabric.Deadlocked());
}

// Ranks of unequal speed (one thread beside four) take the pieces as they
// ask for them: the output is still the range's bytes in order, for every
// rank count.
TEST_F(ClusterFlowTest, RanksOfUnequalSpeedGiveTheRangesBytes) {
  const std::vector<std::vector<uint32_t>> speeds = {{1, 4}, {4, 1, 4}, {4, 4, 1, 1}};
  for (const std::vector<uint32_t>& threads : speeds) {
    SCOPED_TRACE("ranks " + std::to_string(threads.size()));
    std::vector<SearchOptions> options;
    for (uint32_t count : threads) {
      options.push_back(RangeOptions(kStart, kEnd));
      options.back().threads = count;
    }
    const ClusterResult result = RunCluster(options, whole, path);
    ExpectEveryRankEnded(result);
    EXPECT_TRUE(SameBytes(result.file, expected));
    EXPECT_FALSE(result.stopped);
  }
}

}  // namespace
