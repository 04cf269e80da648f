// The cluster search under mpirun: 1, 2 and 4 ranks give zentrovar-cli's
// bytes on the same closed range; an interrupt leaves a prefix of whole
// lines with no gap; a killed rank fails the job with its number, no hang.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/mpi/mpirun_line.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/prime_oracle.h"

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

// A run far longer than any test: 2,000,000 candidates of 512 bits.
std::vector<std::string> LongRun(int ranks, const std::string& start) {
  return MpirunLine(ranks, {"search", "--start", start, "--count", "2000000", "--threads", "1"});
}

// Whole lines, ascending with no gap from the start: exactly the primes up
// to the last one.
void ExpectPrefixOfPrimes(const std::string& out, const std::string& start) {
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(out.back(), '\n');
  const std::string body = out.substr(0, out.size() - 1);
  const std::string last = body.substr(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
  ASSERT_EQ(OraclePrimes(last, "", 1, 0, ""), last) << "the last line is no prime";
  EXPECT_EQ(out, OraclePrimes(start, last, 0, 1, "\n") + last + "\n");
}

TEST(ClusterSearchTest, AnInterruptLeavesAPrefixWithNoGap) {
  const std::string start = PowerOfTwoPlus(511, 0);
  ChildProcess mpirun(ZENTROVAR_MPIEXEC, LongRun(4, start));
  ASSERT_TRUE(mpirun.WaitForStdoutLine(""));
  mpirun.Signal(SIGTERM);
  const int status = mpirun.Finish();
  // mpirun itself ends with its own status after forwarding the signal.
  EXPECT_NE(status, 0);
  EXPECT_NE(mpirun.Stderr().find("中止しました。"), std::string::npos) << mpirun.Stderr();
  ExpectPrefixOfPrimes(mpirun.Stdout(), start);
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
  const std::string start = PowerOfTwoPlus(511, 0);
  ChildProcess mpirun(ZENTROVAR_MPIEXEC, LongRun(3, start));
  ASSERT_TRUE(mpirun.WaitForStdoutLine(""));
  const std::vector<pid_t> ranks = ChildrenOf(mpirun.Pid());
  ASSERT_EQ(ranks.size(), 3u);
  kill(ranks.back(), SIGKILL);
  const int status = mpirun.Finish();
  EXPECT_NE(status, 0);
  EXPECT_NE(mpirun.Stderr().find("rank"), std::string::npos) << mpirun.Stderr();
  ExpectPrefixOfPrimes(mpirun.Stdout(), start);
}

}  // namespace
