// The cluster benchmark under mpirun: each test's line per host and the
// sum, the scores per host and their sum as the cluster's score.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/mpi/mpirun_line.h"

namespace {

TEST(ClusterBenchTest, EachTestPerHostAndTheSumThenTheScores) {
  ChildProcess mpirun(ZENTROVAR_MPIEXEC,
                      MpirunLine(2, {"bench", "--mode", "ct", "--target", "300", "--tests", "2",
                                     "--bits", "256", "--threads", "1"}));
  ASSERT_EQ(mpirun.Finish(), 0) << mpirun.Stderr();
  const std::string& out = mpirun.Stdout();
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

}  // namespace
