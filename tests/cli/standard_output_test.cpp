// Answers for scripts: "-" as standard output for --report and --output, the
// summary's elapsed seconds to the millisecond, and one message form for
// every file that cannot be opened.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/json_reader.h"

namespace {

TEST(StandardOutputTest, DashIsStandardOutput) {
  // The count of a --none run is one JSON reader away.
  const RunResult report = RunCli({"search", "--end", "1e3", "--none", "--report=-"});
  ASSERT_EQ(report.status, 0) << report.err;
  JsonValue json;
  ASSERT_TRUE(ReadJson(report.out, &json)) << report.out;
  EXPECT_EQ(json["primes"].number, 168);
  EXPECT_EQ(json["range"]["end"].text, "1000");
  // The people's summary stays on standard error, its time also in seconds.
  EXPECT_TRUE(std::regex_search(
      report.err, std::regex("^計算回数 : 500\n素数の数 : 168\n経過時間 : 00:00:\\d\\d \\(\\d+\\.\\d{3} 秒\\)\n$")))
      << report.err;

  const RunResult primes = RunCli({"search", "--end", "30", "--output", "-"});
  EXPECT_EQ(primes.status, 0) << primes.err;
  EXPECT_EQ(primes.out, "2\n3\n5\n7\n11\n13\n17\n19\n23\n29\n");
  // With --output to a file, standard output holds the report alone; with
  // the primes on standard output there is no room for it.
  const RunResult both = RunCli({"search", "--end", "30", "--output=-", "--report=-"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--report: 標準出力 (-) には素数が出ます。"), std::string::npos) << both.err;
}

TEST(StandardOutputTest, EveryFileThatCannotBeOpenedIsSaidTheSameWay) {
  const std::string path = "/nonexistent/zentrovar/file";
  const std::vector<std::vector<std::string>> cases = {
      {"search", "--end", "100", "--report", path},
      {"search", "--end", "100", "--output", path},
      {"search", "--end", "100", "--append", path},
      {"bench", "--tests", "1", "--target", "100", "--sweep-threads", "1", "--plot", path},
      {"bench", "--compare", path},
  };
  for (const std::vector<std::string>& args : cases) {
    const RunResult run = RunCli(args);
    EXPECT_EQ(run.status, 1) << args[args.size() - 2];
    EXPECT_EQ(run.err, "zentrovar-cli: " + path +
                           ": ファイルを開けませんでした。 (No such file or directory)\n")
        << args[args.size() - 2];
    EXPECT_EQ(run.out, "") << args[args.size() - 2];
  }
}

}  // namespace
