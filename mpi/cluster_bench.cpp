#include "mpi/cluster_bench.h"

#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/bench_json.h"
#include "console/bench_run.h"
#include "console/console_output.h"
#include "console/console_window.h"
#include "console/exit_status.h"
#include "console/job_thread.h"
#include "console/json_writer.h"
#include "jobs/bench_job.h"
#include "jobs/job_host.h"
#include "jobs/report_format.h"
#include "mpi/mpi_wait.h"
#include "mpi/stop_signal.h"
#include "platform/core/clock.h"

namespace {

// One rank's result of one test, gathered on rank 0.
struct TestShare {
  uint32_t calculations;
  uint32_t primes;
  uint32_t milliseconds;
  int32_t overflow;
  int32_t failed;  // the test could not start on this rank
};

// What the ranks decide together after each test, the largest of their
// answers: go on, stop (an abort or an interrupt), or stop because a rank
// could not run the test.
enum TestOutcome : int { TEST_GO_ON = 0, TEST_STOP = 1, TEST_FAILED = 2 };

// One rank's end.
struct BenchEnd {
  uint32_t score;
  int32_t aborted;
  int32_t failed;
  char host[64];
};

std::string RankPrefix(int rank, const char* host) {
  return "ランク " + std::to_string(rank) + " (" + host + "): ";
}

// The Benchmark page's window side on every rank; the log on rank 0.
class CClusterBenchConsole final : public CConsoleHandler {
 public:
  CClusterBenchConsole(CConsoleWindow* window, CJobHost* host, const BenchOptions& options,
                       int rank, int ranks)
      : m_window(window), m_host(host), m_options(options), m_rank(rank), m_ranks(ranks) {
    std::memset(m_hostName, 0, sizeof m_hostName);
    gethostname(m_hostName, sizeof m_hostName - 1);
    if (rank == 0) m_hostNames.resize(static_cast<std::size_t>(ranks) * sizeof m_hostName);
    AwaitGather(m_hostName, sizeof m_hostName, rank == 0 ? &m_hostNames[0] : nullptr, 0);
  }

  bool Aborted() const { return m_aborted; }
  // This rank could not run a test (its workers or the job did not start).
  bool Failed() const { return m_failed; }
  // Some rank could not: every rank ends with the failure's status.
  bool AnyFailed() const { return m_anyFailed; }

  // For a rank whose job thread could not be created: its failure goes
  // into the first test's collective, where the other ranks wait.
  void FailWithoutJob() {
    m_failed = true;
    EndTest(Share(1), TEST_FAILED);
  }
  const std::vector<std::vector<TestShare>>& Tests() const { return m_tests; }
  const char* HostOf(int rank) const { return &m_hostNames[rank * sizeof m_hostName]; }
  const std::vector<BenchEnd>& Ends() const { return m_ends; }
  void SetEnds(std::vector<BenchEnd> ends) { m_ends = std::move(ends); }

  intptr_t OnJobMessage(uint32_t msg) override {
    if (msg == WM_BENCH_UPDATE) return OnBenchUpdate();
    if (msg == WM_BENCH_DONE) {
      int aborted = 0, error = 0;
      m_host->m_engine.GetFlags(&aborted, &error);
      m_aborted = m_aborted || aborted != 0;
      m_failed = (error != 0 && !aborted) || m_host->m_startFailed != 0;
      // A test whose Start failed sent no update: its collective is taken
      // part in here, where the other ranks wait for it.
      if (m_host->m_startFailed != 0) EndTest(Share(1), TEST_FAILED);
      m_window->Quit();
    }
    return 0;
  }

  void OnBenchTimer() override { m_host->m_engine.Stop(); }

  // An interrupt ends the test under way at once (mpirun kills the ranks a
  // second after it passed the signal on); one that fell between two tests,
  // whose Start clears the engine's abort, is applied again by the tick.
  // Only the engine's abort: whether the job goes on is decided by all
  // ranks together after each test.
  void OnProgressTick() override {
    if (StopSignal() != 0) m_host->m_engine.Abort();
  }

  void OnInterrupt() override { m_host->m_engine.Abort(); }

  void Log(const std::string& text) {
    if (m_rank == 0 && !m_options.json) WriteAndFlush(stdout, ToConsoleLines(text));
  }

 private:
  // After each test, on every rank alike: whether any rank aborted, this
  // test's shares to rank 0, then the barrier before the next test.
  intptr_t OnBenchUpdate() {
    const uint32_t elapsed = timeGetTime() - m_host->m_testStartTime;
    uint32_t handedOut = 0;
    TestShare share = Share(0);
    share.overflow =
        m_host->m_engine.GetCounters(&handedOut, &share.calculations, &share.primes) ? 0 : 1;
    share.milliseconds = elapsed;
    int aborted = 0, error = 0;
    m_host->m_engine.GetFlags(&aborted, &error);
    // A rank whose workers failed runs no further test: the others stop too.
    int outcome = TEST_GO_ON;
    if (error != 0 && !aborted) {
      outcome = TEST_FAILED;
    } else if (aborted != 0 || StopSignal() != 0) {
      outcome = TEST_STOP;
    }
    EndTest(share, outcome);
    return 1;
  }

  static TestShare Share(int32_t failed) {
    TestShare share;
    std::memset(&share, 0, sizeof share);
    share.failed = failed;
    return share;
  }

  // The collective of one test, which every rank reaches once per test
  // with its share or its failure: the outcome for all, the shares to rank
  // 0, then the barrier before the next test.
  void EndTest(const TestShare& share, int outcome) {
    int decided = TEST_GO_ON;
    AwaitAllreduce(&outcome, &decided, 1, MPI_INT, MPI_MAX);
    std::vector<TestShare> shares(m_rank == 0 ? static_cast<std::size_t>(m_ranks) : 0);
    AwaitGather(&share, sizeof share, m_rank == 0 ? shares.data() : nullptr, 0);
    if (m_rank == 0) {
      LogTest(shares);
      // A test that did not run on every rank has no cluster result.
      if (decided != TEST_FAILED) m_tests.push_back(shares);
    }
    if (decided != TEST_GO_ON) {
      m_aborted = m_aborted || decided == TEST_STOP;
      m_anyFailed = m_anyFailed || decided == TEST_FAILED;
      m_host->RequestAbort();
    }
    AwaitBarrier();
  }

  // One line per host in the log's format, then the sum: the calculations
  // and primes added, the time of the slowest host.
  void LogTest(const std::vector<TestShare>& shares) {
    uint64_t calculations = 0, primes = 0;
    uint32_t slowest = 0;
    bool failed = false;
    std::string text;
    for (int rank = 0; rank < m_ranks; ++rank) {
      const TestShare& share = shares[static_cast<std::size_t>(rank)];
      if (share.failed) {
        text += RankPrefix(rank, HostOf(rank)) + "テストを開始できませんでした\r\n";
        failed = true;
        continue;
      }
      text += RankPrefix(rank, HostOf(rank)) +
              FormatTestResult(share.calculations, share.primes, share.milliseconds);
      calculations += share.calculations;
      primes += share.primes;
      slowest = std::max(slowest, share.milliseconds);
    }
    // A test missing on a rank has no sum.
    if (failed) {
      Log(text);
      return;
    }
    text += "合計: 計算回数: " + std::to_string(calculations) + " 回 (素数の数: " +
            std::to_string(primes) + " 個) / 経過時間: " + FormatElapsedHundredths(slowest) +
            "\r\n";
    Log(text);
  }

  CConsoleWindow* m_window;
  CJobHost* m_host;
  const BenchOptions& m_options;
  const int m_rank;
  const int m_ranks;
  char m_hostName[64];
  std::vector<char> m_hostNames;
  std::vector<std::vector<TestShare>> m_tests;  // rank 0: per test, per rank
  std::vector<BenchEnd> m_ends;
  bool m_aborted = false;
  bool m_failed = false;
  bool m_anyFailed = false;
};

std::string FormatClusterJson(const BenchOptions& options, const std::string& header,
                              const CClusterBenchConsole& console, int ranks, bool aborted,
                              uint64_t clusterScore) {
  CJsonWriter json;
  json.BeginObject();
  // Not zentrovar-cli's schema: one result list per rank.
  json.Key("program");
  json.String("zentrovar-mpi");
  WriteBenchParameters(&json, options);
  std::string headerText = ToConsoleLines(header);
  if (!headerText.empty() && headerText.back() == '\n') headerText.pop_back();
  json.Key("header");
  json.String(headerText);
  json.Key("ranks");
  json.BeginArray();
  for (int rank = 0; rank < ranks; ++rank) {
    const BenchEnd& end = console.Ends()[static_cast<std::size_t>(rank)];
    json.BeginObject();
    json.Key("rank");
    json.Number(static_cast<uint64_t>(rank));
    json.Key("host");
    json.String(end.host);
    json.Key("results");
    json.BeginArray();
    for (const std::vector<TestShare>& test : console.Tests()) {
      const TestShare& share = test[static_cast<std::size_t>(rank)];
      json.BeginObject();
      json.Key("calculations");
      json.Number(share.calculations);
      json.Key("primes");
      json.Number(share.primes);
      json.Key("milliseconds");
      json.Number(share.milliseconds);
      json.Key("overflow");
      json.Bool(share.overflow != 0);
      json.EndObject();
    }
    json.EndArray();
    json.Key("score");
    if (aborted) {
      json.Null();
    } else {
      json.Number(end.score);
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("aborted");
  json.Bool(aborted);
  json.Key("score");
  if (aborted) {
    json.Null();
  } else {
    json.Number(clusterScore);
  }
  json.EndObject();
  return json.Text() + "\n";
}

}  // namespace

int RunClusterBench(const BenchOptions& options) {
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  CConsoleWindow window;
  CJobHost host(&window);
  SetBenchParameters(&host, options);
  host.m_jobStartTime = timeGetTime();
  host.m_testStartTime = host.m_jobStartTime.load();
  const std::string header = FormatTestHeader(options.mode, options.target, options.bits,
                                              options.threads, options.sync);
  CClusterBenchConsole console(&window, &host, options, rank, ranks);
  console.Log(header);
  // The barrier before the first test; the later ones follow each test.
  AwaitBarrier();
  // A job thread that cannot start is a rank that runs no test: the others
  // would wait for it, so the job ends here for all.
  int started = window.IsValid() ? 1 : 0;
  AwaitAllreduce(MPI_IN_PLACE, &started, 1, MPI_INT, MPI_MIN);
  if (started) {
    window.CatchNotedInterrupts();
    if (!RunJobOnConsole(&window, &host, BenchJobProc, &console)) console.FailWithoutJob();
  }

  BenchEnd end;
  std::memset(&end, 0, sizeof end);
  end.score = host.m_benchScore;
  end.aborted = console.Aborted() ? 1 : 0;
  end.failed = console.Failed() || !started ? 1 : 0;
  gethostname(end.host, sizeof end.host - 1);
  std::vector<BenchEnd> ends(rank == 0 ? static_cast<std::size_t>(ranks) : 0);
  AwaitGather(&end, sizeof end, rank == 0 ? ends.data() : nullptr, 0);
  if (rank != 0) {
    if (end.failed || console.AnyFailed()) return EXIT_STATUS_FAILED;
    return end.aborted ? StoppedExitStatus() : EXIT_STATUS_OK;
  }
  bool aborted = false, failed = false;
  uint64_t clusterScore = 0;
  for (const BenchEnd& e : ends) {
    aborted = aborted || e.aborted;
    failed = failed || e.failed;
    clusterScore += e.score;
  }
  console.SetEnds(ends);
  if (options.json) {
    WriteAndFlush(stdout, FormatClusterJson(options, header, console, ranks, aborted,
                                            clusterScore));
  } else if (aborted) {
    console.Log(FormatAbortLine());
  } else {
    std::string text;
    for (int r = 0; r < ranks; ++r) {
      text += RankPrefix(r, ends[static_cast<std::size_t>(r)].host) +
              FormatScore(ends[static_cast<std::size_t>(r)].score);
    }
    text += "クラスター" + FormatScore(static_cast<uint32_t>(clusterScore));
    console.Log(text);
  }
  if (!started) {
    WriteAndFlush(stderr, "zentrovar-mpi: ベンチマークを開始できませんでした\n");
    return EXIT_STATUS_FAILED;
  }
  if (failed) {
    std::string text;
    for (int r = 0; r < ranks; ++r) {
      const BenchEnd& e = ends[static_cast<std::size_t>(r)];
      if (e.failed) {
        text += "zentrovar-mpi: " + RankPrefix(r, e.host) + "ベンチマークを開始できませんでした\n";
      }
    }
    WriteAndFlush(stderr, text);
    return EXIT_STATUS_FAILED;
  }
  return aborted ? StoppedExitStatus() : EXIT_STATUS_OK;
}
