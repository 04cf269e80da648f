// The cluster search under mpirun: 1, 2 and 4 ranks give zentrovar-cli's
// bytes on the same closed range; an interrupt leaves a prefix of whole
// lines with no gap; a killed rank fails the job with its number, no hang.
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
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/child_process.h"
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

TEST(ClusterSearchTest, EveryRankCountGivesTheCommandLinesBytes) {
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
      const RunResult run = RunMpi(ranks, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, expected.out);
      // The totals of the whole range, then one line per rank.
      EXPECT_EQ(run.err.rfind(expected.err.substr(0, expected.err.find("経過時間")), 0), 0u)
          << run.err;
      EXPECT_NE(run.err.find("ランク " + std::to_string(ranks - 1) + " : "), std::string::npos)
          << run.err;
      EXPECT_EQ(run.err.find("ランク " + std::to_string(ranks) + " : "), std::string::npos)
          << run.err;
    }
  }
}

TEST(ClusterSearchTest, ABadCommandLineIsReportedOnceByRankZero) {
  const std::vector<std::vector<std::string>> lines = {
      {"search", "--part", "1/2"},
      {"search", "--end", "10", "--count", "5"},
      {"search", "--resume", "--append", "/nonexistent-dir/primes.log", "--start", "x"},
      // The cluster's benchmark has no baseline and no sweep.
      {"bench", "--compare", "/nonexistent-dir/base.json"},
      {"bench", "--tests", "1", "--sweep-threads", "1,2", "--plot", "/nonexistent-dir/x.svg"},
      // No kernel family for all: each rank would check its own processor.
      {"search", "--kernel", "portable"},
      {"bench", "--kernel=portable"},
  };
  for (const std::vector<std::string>& line : lines) {
    const RunResult run = RunMpi(3, line);
    EXPECT_EQ(run.status, 2) << line[1] << run.err;
    const std::string::size_type first = run.err.find("zentrovar-mpi: ");
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("zentrovar-mpi: ", first + 1), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(ClusterSearchTest, AFileGetsTheCommandLinesFile) {
  char name[] = "/tmp/zentrovar-mpi-test-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const RunResult run = RunMpi(3, {"search", "--start", "2", "--end", "30000", "--output", name});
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
TEST(ClusterSearchTest, PartsLargerThanEveryBudgetGiveTheCommandLinesFile) {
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
  const RunResult run = RunMpi(3, mpi);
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

// A run far longer than any test: 20,000,000 candidates of 512 bits, to
// a file. Rank 0 writes the file itself in whole lines; standard output
// would pass through mpirun's forwarding, which an interrupt may cut short.
class LongClusterRun {
 public:
  explicit LongClusterRun(int ranks)
      : m_start(PowerOfTwoPlus(511, 0)), m_mpirun(ZENTROVAR_MPIEXEC, Line(ranks)) {}
  ~LongClusterRun() { unlink(m_path.c_str()); }

  ChildProcess& Mpirun() { return m_mpirun; }

  bool WaitForFirstPrime() { return WaitForFileLines(m_path, 1); }

  // The lines the file holds.
  long long Lines() {
    const std::string text = ReadWholeFile(m_path);
    return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
  }

  // Whole lines, ascending with no gap from the start: exactly the primes
  // up to the last one. With mayBeEmpty, no line at all passes too.
  void ExpectPrefixOfPrimes(bool mayBeEmpty = false) {
    const std::string text = ReadWholeFile(m_path);
    if (mayBeEmpty && text.empty()) return;
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::string body = text.substr(0, text.size() - 2);
    const std::string::size_type before = body.rfind('\n');
    const std::string last = before == std::string::npos ? body : body.substr(before + 1);
    ASSERT_EQ(OraclePrimes(last, "", 1, 0, ""), last) << "the last line is no prime";
    EXPECT_EQ(text, OraclePrimes(m_start, last, 0, 1, "\r\n") + last + "\r\n");
  }

 private:
  std::vector<std::string> Line(int ranks) {
    char name[] = "/tmp/zentrovar-mpi-abort-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    m_path = name;
    return MpirunLine(ranks, {"search", "--start", m_start, "--count", "20000000", "--threads",
                              "1", "--append", m_path});
  }

  std::string m_start;
  std::string m_path;
  ChildProcess m_mpirun;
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

// SIGTERM on mpirun at random moments of a start: before the ranks exist,
// while they start their searches, and once rank 0 writes. mpirun passes
// the signal on to the ranks a second later and kills what is left a second
// after that; whenever it came, the job ends within that time (and a little
// for a loaded machine) and the file holds whole lines with no gap.
TEST(ClusterSearchTest, AnInterruptAtAnyMomentOfTheStartLeavesAPrefix) {
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 draw(seed);
  constexpr std::chrono::seconds kEndBound{6};
  for (int run = 0; run < 4; ++run) {
    // One in four in mpirun's first 20 ms, the rest up to a second.
    const std::chrono::milliseconds delay((draw() % 4 == 0 ? 20 : 1000) * (draw() % 1000) / 1000);
    SCOPED_TRACE("run " + std::to_string(run) + ", SIGTERM after " +
                 std::to_string(delay.count()) + " ms");
    LongClusterRun cluster(3);
    ASSERT_TRUE(cluster.Mpirun().Started());
    std::this_thread::sleep_for(delay);
    cluster.Mpirun().Signal(SIGTERM);
    int status = 0;
    if (!cluster.Mpirun().FinishWithin(kEndBound, &status)) {
      ADD_FAILURE() << "mpirun still running " << kEndBound.count() << " s after SIGTERM";
      cluster.Mpirun().Kill();
      continue;
    }
    cluster.ExpectPrefixOfPrimes(/*mayBeEmpty=*/true);
  }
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

}  // namespace
