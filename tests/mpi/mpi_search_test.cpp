// The cluster search under mpirun, on this machine and across three test
// hosts: 1, 2 and 4 ranks give zentrovar-cli's bytes on the same closed
// range; an interrupt leaves a prefix of whole lines with no gap; a killed
// rank fails the job with its number, no hang; a lost host ends the job
// with its name, and the file resumes to the whole range's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/mpi/cluster_place.h"
#include "tests/mpi/mpirun_line.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/file_watch.h"
#include "tests/cli/prime_oracle.h"
#include "tests/common/prime_lines.h"

namespace {

RunResult RunMpi(int ranks, const std::vector<std::string>& args) {
  const std::vector<std::string> line = MpirunLine(ranks, args);
  ChildProcess child(ZENTROVAR_MPIEXEC, line);
  const int status = child.Finish();
  return RunResult{status, child.Stdout(), child.Stderr()};
}

struct ClusterRange {
  std::vector<std::string> args;  // after "search"
};

class ClusterSearchPlaceTest : public ClusterPlaceTest {};

INSTANTIATE_TEST_SUITE_P(Places, ClusterSearchPlaceTest,
                         ::testing::Values(ONE_MACHINE, THREE_TEST_HOSTS), ClusterPlaceName);

// Each rank's line names the host it ran on.
TEST_P(ClusterSearchPlaceTest, EveryRankCountGivesTheCommandLinesBytes) {
  const std::vector<ClusterRange> ranges = {
      {{"--start", "2", "--end", "20000"}},
      {{"--start", PowerOfTwoPlus(127, 0), "--end", PowerOfTwoPlus(127, 3000)}},
      // 22 candidates, every number: the boundary of 2 parts is the prime 13.
      {{"--start", "2", "--end", "24", "--no-odd-only"}},
      // Fewer candidates than ranks.
      {{"--start", "2", "--end", "5"}},
      {{"--start", "1000", "--count", "2500", "--closed"}},
  };
  for (const ClusterRange& range : ranges) {
    std::vector<std::string> args = {"search", "--threads", "2"};
    args.insert(args.end(), range.args.begin(), range.args.end());
    const RunResult expected = RunCli(args);
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (int ranks : {1, 2, 4}) {
      SCOPED_TRACE(range.args[1].substr(0, 12) + " " + range.args[3].substr(0, 12) + " ranks " +
                   std::to_string(ranks));
      const RunResult run = Run(ranks, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, expected.out);
      for (int rank = 0; rank < ranks && Hosts() != nullptr; ++rank) {
        EXPECT_NE(run.err.find("ランク " + std::to_string(rank) + " : " + HostOfRank(rank) + ", "),
                  std::string::npos)
            << run.err;
      }
      // The totals of the whole range, then one line per rank (mpirun's own
      // warnings may come first: its launcher's over the test hosts).
      EXPECT_NE(run.err.find(expected.err.substr(0, expected.err.find("経過時間"))),
                std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find("ランク " + std::to_string(ranks - 1) + " : "), std::string::npos)
          << run.err;
      EXPECT_EQ(run.err.find("ランク " + std::to_string(ranks) + " : "), std::string::npos)
          << run.err;
    }
  }
}

// Each line a case of its own, so that ctest runs them side by side.
class ClusterBadLineTest : public ::testing::TestWithParam<std::vector<std::string>> {};

INSTANTIATE_TEST_SUITE_P(
    Lines, ClusterBadLineTest,
    ::testing::Values(
        std::vector<std::string>{"search", "--part", "1/2"},
        std::vector<std::string>{"search", "--end", "10", "--count", "5"},
        std::vector<std::string>{"search", "--resume", "--append", "/nonexistent-dir/primes.log",
                                 "--start", "x"},
        // The cluster's benchmark has no baseline and no sweep.
        std::vector<std::string>{"bench", "--compare", "/nonexistent-dir/base.json"},
        std::vector<std::string>{"bench", "--tests", "1", "--sweep-threads", "1,2", "--plot",
                                 "/nonexistent-dir/x.svg"},
        // No kernel family for all: each rank would check its own processor.
        std::vector<std::string>{"search", "--kernel", "portable"},
        std::vector<std::string>{"bench", "--kernel=portable"},
        // The cluster's own option: seconds, and for the search only.
        std::vector<std::string>{"search", "--end", "100", "--rank-timeout", "-1"},
        std::vector<std::string>{"search", "--end", "100", "--rank-timeout=2s"},
        std::vector<std::string>{"search", "--end", "100", "--rank-timeout"},
        std::vector<std::string>{"bench", "--tests", "1", "--rank-timeout", "5"}));

TEST_P(ClusterBadLineTest, IsReportedOnceByRankZero) {
  const std::vector<std::string>& line = GetParam();
  const RunResult run = RunMpi(3, line);
  EXPECT_EQ(run.status, 2) << line[1] << run.err;
  const std::string::size_type first = run.err.find("zentrovar-mpi: ");
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("zentrovar-mpi: ", first + 1), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_P(ClusterSearchPlaceTest, AFileGetsTheCommandLinesFile) {
  char name[] = "/tmp/zentrovar-mpi-test-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const RunResult run = Run(3, {"search", "--start", "2", "--end", "30000", "--output", name});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadWholeFile(name), OraclePrimes("2", "30000", 0, 1, "\r\n"));
  unlink(name);
}

// The number after label in the rank line of rank: -1 when there is none.
long long RankValue(const std::string& report, int rank, const std::string& label) {
  const std::string::size_type line = report.find("ランク " + std::to_string(rank) + " : ");
  if (line == std::string::npos) return -1;
  const std::string::size_type at = report.find(label, line);
  if (at == std::string::npos || at > report.find('\n', line)) return -1;
  return std::stoll(report.substr(at + label.size()));
}

// What a rank may hold with one thread: its output queue (4 MiB and the
// segments in flight), its backlog's 4 MiB, and its window of four 1 MiB
// batches (rank 0: its writer's 4 MiB, a batch, and a batch's room kept),
// with room to spare.
constexpr long long kRankBudget = 20ll << 20;

// Parts of some 50 MB each, far more than a rank's window and backlog: the
// file is zentrovar-cli's, byte for byte, and no rank held more than its
// budget; cut into pieces of a few MiB each, which the backlogs hold, no
// rank needed a spool file.
TEST_P(ClusterSearchPlaceTest, PartsLargerThanEveryBudgetGiveTheCommandLinesFile) {
  char cliName[] = "/tmp/zentrovar-mpi-large-cli-XXXXXX";
  char mpiName[] = "/tmp/zentrovar-mpi-large-XXXXXX";
  for (char* name : {cliName, mpiName}) {
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  const std::vector<std::string> range = {"search", "--start", "2", "--end", "300000000",
                                          "--threads", "1", "--output"};
  std::vector<std::string> cli = range;
  cli.push_back(cliName);
  ASSERT_EQ(RunCli(cli).status, 0);
  std::vector<std::string> mpi = range;
  mpi.push_back(mpiName);
  const RunResult run = Run(3, mpi);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string expected = ReadWholeFile(cliName);
  ASSERT_GT(expected.size(), 150000000u);
  EXPECT_TRUE(ReadWholeFile(mpiName) == expected) << "the files differ";
  for (int rank = 0; rank < 3; ++rank) {
    const long long held = RankValue(run.err, rank, "最大保持 ");
    EXPECT_GT(held, 0) << run.err;
    EXPECT_LE(held, kRankBudget) << "rank " << rank;
    EXPECT_EQ(RankValue(run.err, rank, "一時ファイル "), 0) << "rank " << rank;
  }
  unlink(cliName);
  unlink(mpiName);
}

// The lines of report from "計算回数 : " to "素数の数 : N" (the time left out).
std::string Totals(const std::string& report) {
  const std::string::size_type at = report.find("計算回数 : ");
  if (at == std::string::npos) return std::string();
  const std::string::size_type primes = report.find("素数の数 : ", at);
  if (primes == std::string::npos) return std::string();
  return report.substr(at, report.find('\n', primes) - at);
}

// One rank of three has a quarter of the others' threads (the pieces go
// to whoever asks, so it takes fewer of them and the merge waits for its
// pieces in their turn): a dense written range and a counted one whose
// pieces are cut by their cost give zentrovar-cli's file and totals.
TEST(ClusterSearchTest, ARankMuchSlowerThanTheOthersLeavesTheCommandLinesResults) {
  ScratchFile cliFile("zentrovar-mpi-slow-cli");
  ScratchFile mpiFile("zentrovar-mpi-slow");
  const std::vector<std::string> dense = {"search", "--start", "2", "--end", "100000000"};
  const std::vector<std::string> counted = {"search", "--start", "2", "--end", "40000000000",
                                            "--none"};
  struct Case {
    std::vector<std::string> args;
    const ScratchFile* cliOut;  // null: only the totals are compared
    const ScratchFile* mpiOut;
  };
  for (const Case& c : {Case{dense, &cliFile, &mpiFile}, Case{counted, nullptr, nullptr}}) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> cli = c.args;
    cli.insert(cli.end(), {"--threads", "4"});
    std::vector<std::string> mpi = c.args;
    if (c.cliOut != nullptr) {
      cli.insert(cli.end(), {"--output", c.cliOut->Path()});
      mpi.insert(mpi.end(), {"--output", c.mpiOut->Path()});
    }
    const RunResult expected = RunCli(cli);
    ASSERT_EQ(expected.status, 0) << expected.err;
    // Two ranks of four threads, then one of a single thread.
    std::vector<std::string> fast = mpi, slow = mpi;
    fast.insert(fast.end(), {"--threads", "4"});
    slow.insert(slow.end(), {"--threads", "1"});
    std::vector<std::string> line = MpirunLine(2, fast);
    line.insert(line.end(), {":", "-n", "1", ZENTROVAR_MPI_PATH});
    line.insert(line.end(), slow.begin(), slow.end());
    ChildProcess child(ZENTROVAR_MPIEXEC, line);
    EXPECT_EQ(child.Finish(), 0) << child.Stderr();
    EXPECT_EQ(Totals(child.Stderr()), Totals(expected.err)) << child.Stderr();
    EXPECT_FALSE(Totals(expected.err).empty()) << expected.err;
    EXPECT_NE(child.Stderr().find("ランク 2 : "), std::string::npos) << child.Stderr();
    if (c.cliOut != nullptr) {
      EXPECT_TRUE(ReadWholeFile(c.mpiOut->Path()) == ReadWholeFile(c.cliOut->Path()))
          << "the files differ";
    }
  }
}

// Rank 0's disk runs full (a tmpfs of 8 MiB in a mount namespace of the
// test's own, for some 18 MB of primes; skipped where none can be made): the
// file keeps whole lines up to the last batch that fitted (rank 0 writes at
// most 1 MiB at a time), the report counts them, and the message says why.
TEST(ClusterSearchTest, AFullDiskLeavesWholeLinesCountedAndSaysWhy) {
  char directory[] = "/tmp/zentrovar-mpi-full-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string mount = std::string(directory) + "/disk";
  const std::string copy = std::string(directory) + "/primes.log";
  ASSERT_EQ(mkdir(mount.c_str(), 0700), 0);
  std::string line;
  for (const std::string& word :
       MpirunLine(3, {"search", "--start", "2", "--end", "30000000", "--threads", "1",
                      "--output", mount + "/primes.log"})) {
    line += " '" + word + "'";
  }
  const std::string script = "mount -t tmpfs -o size=8m tmpfs '" + mount +
                             "' || exit 77; " + ZENTROVAR_MPIEXEC + line +
                             "; status=$?; cp '" + mount + "/primes.log' '" + copy +
                             "'; exit $status";
  ChildProcess child("/usr/bin/unshare", {"--mount", "/bin/sh", "-c", script});
  const int status = child.Finish();
  if (status == 77 || (status != 0 && child.Stderr().find("unshare") != std::string::npos)) {
    rmdir(mount.c_str());
    rmdir(directory);
    GTEST_SKIP() << "no mount namespace with a tmpfs here: " << child.Stderr();
  }
  EXPECT_NE(status, 0) << child.Stderr();
  const std::string text = ReadWholeFile(copy);
  ASSERT_GT(text.size(), 6u << 20);
  EXPECT_LE(text.size(), 8u << 20);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  uint32_t lines = 0;
  EXPECT_TRUE(IsPrimeListPrefix(text, "\r\n", &lines));
  const std::string& err = child.Stderr();
  EXPECT_EQ(ReportValue(err, "素数の数 : "), lines) << err;
  EXPECT_NE(err.find("書き込みに失敗しました (" + std::string(std::strerror(ENOSPC)) + ")"),
            std::string::npos)
      << err;
  unlink(copy.c_str());
  rmdir(mount.c_str());
  rmdir(directory);
}

// digits + 1, in decimal.
std::string AddOne(std::string digits) {
  std::string::size_type at = digits.size();
  while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
  if (at == 0) return "1" + digits;
  ++digits[at - 1];
  return digits;
}

// The command line's file of the primes from start up to last, CR LF lines.
std::string CommandLinesFile(const std::string& start, const std::string& last) {
  ScratchFile file("zentrovar-mpi-reference");
  const RunResult cli = RunCli({"search", "--start", start, "--end", AddOne(last), "--threads",
                                "2", "--output", file.Path()});
  EXPECT_EQ(cli.status, 0) << cli.err;
  return ReadWholeFile(file.Path());
}

// A run of count candidates of 512 bits (by default far longer than any
// test), to a file, on this machine or over test hosts. Rank 0 writes the
// file itself in whole lines; standard output would pass through mpirun's
// forwarding, which an interrupt may cut short.
class LongClusterRun {
 public:
  explicit LongClusterRun(int ranks, const TestHosts* hosts = nullptr,
                          const std::string& count = "20000000",
                          const std::vector<std::string>& more = {})
      : m_start(PowerOfTwoPlus(511, 0)), m_count(count), m_mpirun(Command(ranks, hosts, more)) {}
  ~LongClusterRun() { unlink(m_path.c_str()); }

  ChildProcess& Mpirun() { return *m_mpirun; }
  const std::string& Path() const { return m_path; }
  const std::string& Start() const { return m_start; }
  // The search's own options after "search".
  std::vector<std::string> Range() const {
    return {"--start", m_start, "--count", m_count, "--threads", "1"};
  }

  bool WaitForFirstPrime() { return WaitForFileLines(m_path, 1); }

  // The lines the file holds.
  long long Lines() {
    const std::string text = ReadWholeFile(m_path);
    return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
  }

  // Whole lines, ascending with no gap from the start: exactly the primes
  // up to the last one, as the command line writes them (a check whose cost
  // is that of the lines written). With mayBeEmpty, no line at all passes
  // too.
  void ExpectPrefixOfPrimes(bool mayBeEmpty = false) {
    const std::string text = ReadWholeFile(m_path);
    if (mayBeEmpty && text.empty()) return;
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::string body = text.substr(0, text.size() - 2);
    const std::string::size_type before = body.rfind('\n');
    const std::string last = before == std::string::npos ? body : body.substr(before + 1);
    ASSERT_EQ(OraclePrimes(last, "", 1, 0, ""), last) << "the last line is no prime";
    EXPECT_TRUE(text == CommandLinesFile(m_start, last)) << "no prefix of the primes";
  }

 private:
  std::unique_ptr<ChildProcess> Command(int ranks, const TestHosts* hosts,
                                        const std::vector<std::string>& more) {
    char name[] = "/tmp/zentrovar-mpi-abort-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    m_path = name;
    std::vector<std::string> args = {"search"};
    const std::vector<std::string> range = Range();
    args.insert(args.end(), range.begin(), range.end());
    args.insert(args.end(), {"--append", m_path});
    args.insert(args.end(), more.begin(), more.end());
    std::vector<std::string> line = ClusterCommand(hosts, ranks, args);
    const std::string program = line.front();
    line.erase(line.begin());
    return std::make_unique<ChildProcess>(program, line);
  }

  std::string m_start;
  std::string m_count;
  std::string m_path;
  std::unique_ptr<ChildProcess> m_mpirun;
};

TEST(ClusterSearchTest, AResumedFileIsTheWholeRangesFile) {
  char name[] = "/tmp/zentrovar-mpi-resume-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string full = OraclePrimes("2", "30000", 0, 1, "\r\n");
  // Cut inside a line: the interrupted run had 2 ranks, the resumed one 3.
  const std::string kept = full.substr(0, full.size() / 3 + 1);
  {
    std::FILE* file = std::fopen(name, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kept.data(), 1, kept.size(), file);
    std::fclose(file);
  }
  const RunResult run =
      RunMpi(3, {"search", "--start", "2", "--end", "30000", "--resume", "--append", name});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(name), full);
  EXPECT_NE(run.err.find("再開位置 : "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("素数の数 : 3245\n"), std::string::npos) << run.err;
  unlink(name);
}

// The command line's reading of the file: what is no cut prime's line, a
// last line that is not prime, what is no regular file, and a file another
// run holds locked, are refused with the same status on every rank.
TEST(ClusterSearchTest, AResumeFileThatIsNotTheRunsIsRefusedAndLeftAlone) {
  const std::string notes = "my important notes, no newline at end";
  const std::string composite = "2\r\n3\r\n9\r\n";
  const std::string inUse = "2\r\n3\r\n5";
  std::vector<std::string> names;
  for (const std::string* text : {&notes, &composite, &inUse}) {
    char name[] = "/tmp/zentrovar-mpi-resume-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text->data(), text->size()), static_cast<ssize_t>(text->size()));
    close(fd);
    names.push_back(name);
  }
  // Another run writes the last one: it holds the file's lock.
  const int holder = open(names[2].c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  char directory[] = "/tmp/zentrovar-mpi-dir-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  struct Case {
    std::string path;
    int status;
    std::string message;
  } const cases[] = {
      {names[0], 2, "は途中で切れた素数の行ではありません\n"},
      {names[1], 2, ": 最後の行 9 は素数ではありません\n"},
      {names[2], 1, ": ほかの実行が書き込み中です"},
      {directory, 1, ": ディレクトリです\n"},
  };
  for (const Case& c : cases) {
    const RunResult run =
        RunMpi(2, {"search", "--start", "2", "--end", "3000", "--resume", "--append", c.path});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find("zentrovar-mpi: " + c.path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  close(holder);
  EXPECT_EQ(ReadWholeFile(names[0]), notes);
  EXPECT_EQ(ReadWholeFile(names[1]), composite);
  EXPECT_EQ(ReadWholeFile(names[2]), inUse);
  for (const std::string& name : names) unlink(name.c_str());
  rmdir(directory);
}

// The file is a prefix with no gap, and the report (when mpirun let it
// out) counts what the file holds, not what the ranks found.
TEST(ClusterSearchTest, AnInterruptLeavesAPrefixWithNoGap) {
  LongClusterRun run(4);
  ASSERT_TRUE(run.WaitForFirstPrime());
  run.Mpirun().Signal(SIGTERM);
  // mpirun itself ends with its own status after forwarding the signal.
  EXPECT_NE(run.Mpirun().Finish(), 0);
  run.ExpectPrefixOfPrimes();
  const std::string& err = run.Mpirun().Stderr();
  if (err.find("素数の数 : ") != std::string::npos) {
    EXPECT_EQ(ReportValue(err, "素数の数 : "), run.Lines()) << err;
  }
}

// SIGTERM on mpirun at moments of a start: before the ranks exist (the
// first milliseconds), while they start their searches, and once rank 0
// writes. mpirun passes the signal on to the ranks a second later and
// kills what is left a second after that; whenever it came, the job ends
// within that time (and a little for a loaded machine) and the file holds
// whole lines with no gap. One case a moment, so ctest runs them side by
// side.
class ClusterStartInterruptTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Milliseconds, ClusterStartInterruptTest,
                         ::testing::Values(0, 3, 8, 15, 60, 200, 450, 900));

TEST_P(ClusterStartInterruptTest, LeavesAPrefix) {
  constexpr std::chrono::seconds kEndBound{6};
  LongClusterRun cluster(3);
  ASSERT_TRUE(cluster.Mpirun().Started());
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  cluster.Mpirun().Signal(SIGTERM);
  int status = 0;
  if (!cluster.Mpirun().FinishWithin(kEndBound, &status)) {
    cluster.Mpirun().Kill();
    FAIL() << "mpirun still running " << kEndBound.count() << " s after SIGTERM";
  }
  cluster.ExpectPrefixOfPrimes(/*mayBeEmpty=*/true);
}

// The processes mpirun started (its children).
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  const std::string taskDir = "/proc/" + std::to_string(parent) + "/task";
  DIR* dir = opendir(taskDir.c_str());
  if (dir == nullptr) return children;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream file(taskDir + "/" + entry->d_name + "/children");
    pid_t pid = 0;
    while (file >> pid) children.push_back(pid);
  }
  closedir(dir);
  return children;
}

TEST(ClusterSearchTest, AKilledRankFailsTheJobWithItsNumber) {
  LongClusterRun run(3);
  ASSERT_TRUE(run.WaitForFirstPrime());
  const std::vector<pid_t> ranks = ChildrenOf(run.Mpirun().Pid());
  ASSERT_EQ(ranks.size(), 3u);
  kill(ranks.back(), SIGKILL);
  EXPECT_NE(run.Mpirun().Finish(), 0);
  // mpirun names the rank that died.
  EXPECT_NE(run.Mpirun().Stderr().find("rank"), std::string::npos) << run.Mpirun().Stderr();
  run.ExpectPrefixOfPrimes();
}

// What happens to host 1 of three while the job runs.
enum HostFault {
  CABLE_PULLED,      // its link down: nothing more comes, no connection ends
  RANK_STOPPED,      // its rank stopped (SIGSTOP): the connections stay, silent
  PROCESSES_KILLED,  // every process of the host killed: mpirun sees its daemon go
};

struct LostHostCase {
  const char* name;
  HostFault fault;
};

std::string LostHostName(const ::testing::TestParamInfo<LostHostCase>& info) {
  return info.param.name;
}

class ClusterLostHostTest : public ::testing::TestWithParam<LostHostCase> {};

INSTANTIATE_TEST_SUITE_P(Faults, ClusterLostHostTest,
                         ::testing::Values(LostHostCase{"CablePulled", CABLE_PULLED},
                                           LostHostCase{"RankStopped", RANK_STOPPED},
                                           LostHostCase{"ProcessesKilled", PROCESSES_KILLED}),
                         LostHostName);

// The zentrovar-mpi processes of host (a namespace of the test hosts).
std::vector<pid_t> RanksOn(const std::string& host) {
  ChildProcess pids("/usr/sbin/ip", {"netns", "pids", host});
  pids.Finish();
  std::vector<pid_t> ranks;
  std::istringstream list(pids.Stdout());
  pid_t pid = 0;
  while (list >> pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (comm >> name && name == "zentrovar-mpi") ranks.push_back(pid);
  }
  return ranks;
}

// The job ends soon after the fault, not at mpirun's or the batch system's
// limit: for a silent rank, once its rank timeout (2 s here) has passed and
// the pieces before its own are written, rank 0 names it and its host and
// exits 1; for a host that fails outright, mpirun ends the job and names
// the host. Either way the file holds whole
// lines with no gap, and --resume --append completes it to the bytes of
// an uninterrupted run.
TEST_P(ClusterLostHostTest, EndsTheJobNamingTheHostAndTheFileResumes) {
  TestHosts hosts(3);
  if (!hosts.Ready()) GTEST_SKIP() << "skipped: " << hosts.Why();
  // Some two seconds' work for three ranks; the fault comes at the first
  // line, while host 1 still owes pieces (it holds every third to the end).
  LongClusterRun run(3, &hosts, "12000000", {"--rank-timeout", "2"});
  ASSERT_TRUE(run.WaitForFirstPrime());
  switch (GetParam().fault) {
    case CABLE_PULLED:
      ASSERT_TRUE(hosts.SetLink(1, false));
      break;
    case RANK_STOPPED: {
      const std::vector<pid_t> ranks = RanksOn(hosts.Name(1));
      ASSERT_EQ(ranks.size(), 1u);
      kill(ranks.front(), SIGSTOP);
      break;
    }
    case PROCESSES_KILLED:
      hosts.KillProcesses(1);
      break;
  }
  constexpr std::chrono::seconds kEndBound{60};
  int status = 0;
  if (!run.Mpirun().FinishWithin(kEndBound, &status)) {
    run.Mpirun().Kill();
    FAIL() << "the job still runs " << kEndBound.count() << " s after the fault:\n"
           << run.Mpirun().Stderr();
  }
  const std::string& err = run.Mpirun().Stderr();
  const bool rankZeroSaid =
      err.find("zentrovar-mpi: ランク 1 (" + hosts.Name(1) + ") から 2 秒間") != std::string::npos;
  const bool mpirunSaid = err.find("Remote daemon: ") != std::string::npos &&
                          err.find(hosts.Address(1)) != std::string::npos;
  EXPECT_NE(status, 0) << err;
  if (GetParam().fault == PROCESSES_KILLED) {
    // mpirun sees the host's daemon go: by its connection (naming the
    // host), or, when the agent that started it (mpirun's own child) ends
    // first, as a daemon that failed.
    EXPECT_TRUE(mpirunSaid ||
                err.find("ORTE was unable to reliably start one or more daemons") !=
                    std::string::npos)
        << err;
  } else if (rankZeroSaid) {
    // Rank 0 ended the job (mpirun's own keep-alive may still have seen
    // the host go first on a loaded machine, with a status of its own).
    EXPECT_NE(err.find("ランク 1 : " + hosts.Name(1) + ", 報告なし"), std::string::npos) << err;
    if (!mpirunSaid) {
      EXPECT_EQ(status, 1) << err;
    }
  } else {
    // Only mpirun's keep-alive, before rank 0's timeout, can end it so.
    EXPECT_TRUE(GetParam().fault == CABLE_PULLED && mpirunSaid) << err;
  }
  run.ExpectPrefixOfPrimes(/*mayBeEmpty=*/false);

  std::vector<std::string> resume = {"search"};
  const std::vector<std::string> range = run.Range();
  resume.insert(resume.end(), range.begin(), range.end());
  resume.insert(resume.end(), {"--resume", "--append", run.Path()});
  const RunResult resumed = RunMpi(3, resume);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  ScratchFile whole("zentrovar-mpi-whole");
  ASSERT_EQ(RunCli({"search", "--start", run.Start(), "--count", "12000000", "--threads", "2",
                    "--output", whole.Path()})
                .status,
            0);
  EXPECT_TRUE(ReadWholeFile(run.Path()) == ReadWholeFile(whole.Path()))
      << "the resumed file differs from an uninterrupted run's";
}

// Rank 0 goes silent (its process stopped: its connections stay, nothing
// comes over them), as when its host is cut off the network: the other
// ranks, whose stop would never come, end on their own once the rank
// timeout (2 s) has passed, each naming itself, rank 0 and their hosts,
// and mpirun ends the job with their failure instead of waiting for ever.
TEST(ClusterLostRankZeroTest, EndsTheOtherRanksNamingRankZerosHost) {
  TestHosts hosts(3);
  if (!hosts.Ready()) GTEST_SKIP() << "skipped: " << hosts.Why();
  LongClusterRun run(3, &hosts, "12000000", {"--rank-timeout", "2"});
  ASSERT_TRUE(run.WaitForFirstPrime());
  const std::vector<pid_t> rankZero = RanksOn(hosts.Name(0));
  ASSERT_EQ(rankZero.size(), 1u);
  kill(rankZero.front(), SIGSTOP);
  constexpr std::chrono::seconds kEndBound{60};
  int status = 0;
  const bool ended = run.Mpirun().FinishWithin(kEndBound, &status);
  kill(rankZero.front(), SIGCONT);
  if (!ended) {
    run.Mpirun().Kill();
    FAIL() << "the job still runs " << kEndBound.count() << " s after rank 0 stopped:\n"
           << run.Mpirun().Stderr();
  }
  const std::string& err = run.Mpirun().Stderr();
  EXPECT_NE(status, 0) << err;
  int named = 0;
  for (int rank = 1; rank < 3; ++rank) {
    if (err.find("zentrovar-mpi: ランク " + std::to_string(rank) + " (" + hosts.Name(rank) +
                 "): ランク 0 (" + hosts.Name(0) + ") から 2 秒間") != std::string::npos) {
      ++named;
    }
  }
  // The first to end may take the others with it before they say so.
  EXPECT_GE(named, 1) << err;
  run.ExpectPrefixOfPrimes(/*mayBeEmpty=*/false);
}

// A rank's own hang-up or SIGTERM (its host's session ended, or a kill
// aimed at it) is an interrupt, as on the command line: the file keeps
// whole lines with no gap, and the rank exits 128 + the signal, which
// mpirun reports as the job's failure.
struct RankSignalCase {
  const char* name;
  int signal;
};

class ClusterRankSignalTest : public ::testing::TestWithParam<RankSignalCase> {};

INSTANTIATE_TEST_SUITE_P(Signals, ClusterRankSignalTest,
                         ::testing::Values(RankSignalCase{"Hangup", SIGHUP},
                                           RankSignalCase{"Terminate", SIGTERM}),
                         [](const ::testing::TestParamInfo<RankSignalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_P(ClusterRankSignalTest, OnRankZeroKeepsWholeLinesAndExitsWithTheCommandLinesStatus) {
  LongClusterRun run(2);
  ASSERT_TRUE(run.WaitForFirstPrime());
  const std::vector<pid_t> ranks = ChildrenOf(run.Mpirun().Pid());
  ASSERT_EQ(ranks.size(), 2u);
  // mpirun starts rank 0 first.
  kill(*std::min_element(ranks.begin(), ranks.end()), GetParam().signal);
  EXPECT_NE(run.Mpirun().Finish(), 0);
  const std::string& err = run.Mpirun().Stderr();
  // mpirun names the first rank that failed and its status.
  EXPECT_NE(err.find("Exit code:    " + std::to_string(128 + GetParam().signal)),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("素数の数 : "), std::string::npos) << err;
  EXPECT_EQ(ReportValue(err, "素数の数 : "), run.Lines()) << err;
  run.ExpectPrefixOfPrimes();
}

}  // namespace
