// The cluster benchmark under mpirun: each test's line per host and the
// sum, the scores per host and their sum as the cluster's score.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/mpi/cluster_place.h"
#include "tests/mpi/mpirun_line.h"

namespace {

class ClusterBenchPlaceTest : public ClusterPlaceTest {};

INSTANTIATE_TEST_SUITE_P(Places, ClusterBenchPlaceTest,
                         ::testing::Values(ONE_MACHINE, THREE_TEST_HOSTS), ClusterPlaceName);

// On test hosts each rank's lines name its own host.
TEST_P(ClusterBenchPlaceTest, EachTestPerHostAndTheSumThenTheScores) {
  const RunResult run = Run(2, {"bench", "--mode", "ct", "--target", "300", "--tests", "2",
                                "--bits", "256", "--threads", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& out = run.out;
  for (int rank = 0; rank < 2 && Hosts() != nullptr; ++rank) {
    EXPECT_NE(out.find("ランク " + std::to_string(rank) + " (" + HostOfRank(rank) + "): スコア: "),
              std::string::npos)
        << out;
  }
  const std::regex result(
      "ランク ([01]) \\([^)]*\\): 計算回数: 300 回 \\(素数の数: ([0-9]+) 個\\) / 経過時間: "
      "[0-9:.]+\n");
  const std::regex sum("合計: 計算回数: 600 回 \\(素数の数: ([0-9]+) 個\\) / 経過時間: [0-9:.]+\n");
  const std::regex score("ランク ([01]) \\([^)]*\\): スコア: ([0-9]+)\n");
  const std::regex cluster("クラスタースコア: ([0-9]+)\n");
  EXPECT_EQ(out.rfind("テスト: CT300-B256-T1\n", 0), 0u) << out;
  auto count = [&out](const std::regex& pattern) {
    return std::distance(std::sregex_iterator(out.begin(), out.end(), pattern),
                         std::sregex_iterator());
  };
  EXPECT_EQ(count(result), 4) << out;
  EXPECT_EQ(count(sum), 2) << out;
  uint64_t scores = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), score); it != std::sregex_iterator();
       ++it) {
    scores += std::stoull((*it)[2]);
  }
  std::smatch match;
  ASSERT_TRUE(std::regex_search(out, match, cluster)) << out;
  EXPECT_EQ(std::stoull(match[1]), scores);
}

// Rank 1 under a ceiling of address space too low for 100 threads' stacks:
// its Start fails, it takes part in the test's collective with its failure,
// and every rank ends (no rank left waiting) with the failure's status.
TEST(ClusterBenchTest, ARankWhoseStartFailsEndsEveryRank) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under the ceiling";
#endif
  const std::vector<std::string> bench = {"bench", "--mode", "ct", "--target", "2000",
                                          "--tests", "3", "--threads", "100"};
  // mpirun's options, then rank 0 as usual and rank 1 under the ceiling.
  std::vector<std::string> line = MpirunLine(1, bench);
  line.push_back(":");
  line.insert(line.end(), {"-n", "1", "/bin/sh", "-c", "ulimit -v 600000 && exec \"$0\" \"$@\"",
                           ZENTROVAR_MPI_PATH});
  line.insert(line.end(), bench.begin(), bench.end());
  ChildProcess mpirun(ZENTROVAR_MPIEXEC, line);
  EXPECT_EQ(mpirun.Finish(), 1) << mpirun.Stderr();
  EXPECT_NE(mpirun.Stdout().find("ランク 1 ("), std::string::npos) << mpirun.Stdout();
  EXPECT_NE(mpirun.Stdout().find("): テストを開始できませんでした\n"), std::string::npos)
      << mpirun.Stdout();
  EXPECT_NE(mpirun.Stderr().find("zentrovar-mpi: ランク 1 ("), std::string::npos)
      << mpirun.Stderr();
  EXPECT_NE(mpirun.Stderr().find("): ベンチマークを開始できませんでした\n"), std::string::npos)
      << mpirun.Stderr();
  EXPECT_EQ(mpirun.Stderr().find("zentrovar-mpi: ランク 0 ("), std::string::npos)
      << mpirun.Stderr();
}

}  // namespace
