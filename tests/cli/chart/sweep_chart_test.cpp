// The benchmark's thread-sweep chart read back by an XML parser: well-formed,
// one marker and one tick per thread count, the line of linear scaling, the
// titles escaped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/bench_command.h"
#include "cli/options.h"
#include "cli/sweep_plot.h"
#include "cli/thread_sweep.h"
#include "console/exit_status.h"
#include "tests/cli/chart/svg_reader.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/sweep_points.h"

namespace {

TEST(SweepPlotTest, WellFormedWithOneMarkerPerThreadCountAndEscapedTitles) {
  const std::string svg = SweepPlotSvg(SweepPoints({{8, 5000}, {1, 900}, {4, 3000}}),
                                       "CPU <model> & \"cache\"", "CT100-B256");
  SvgContent content;
  ASSERT_TRUE(ReadSvg(svg, &content)) << svg;
  EXPECT_EQ(content.root, "svg");
  // In ascending threads, whatever the order of the sweep.
  EXPECT_EQ(content.rateThreads, (std::vector<std::string>{"1", "4", "8"}));
  EXPECT_EQ(content.efficiencyThreads, (std::vector<std::string>{"1", "4", "8"}));
  // The threads axis is marked at the measured counts only.
  EXPECT_EQ(content.threadTicks, (std::vector<std::string>{"1", "4", "8"}));
  // One dashed line of linear scaling, from the smallest count's point.
  ASSERT_EQ(content.idealStarts.size(), 1u);
  EXPECT_EQ(content.idealStarts[0], content.rateCentres[0]);
  EXPECT_NE(content.text.find("CPU <model> & \"cache\""), std::string::npos);
  EXPECT_NE(content.text.find("CT100-B256"), std::string::npos);
  for (const char* axis : {"スレッド数 (本)", "計算回数/秒 (回/s)", "効率 (%)"}) {
    EXPECT_NE(content.text.find(axis), std::string::npos) << axis;
  }
}

TEST(SweepCommandChartTest, TheCommandsChartHasAPointPerThreadCountAndTheParameters) {
  const ScratchFile plot("zentrovar-chart");
  ASSERT_FALSE(plot.Path().empty());
  const CommandLine line = ParseCommandLine({"bench", "--mode=ct", "--target=1000", "--tests=1",
                                             "--sweep-threads=1,3,2", "--plot", plot.Path()});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  ASSERT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  SvgContent content;
  ASSERT_TRUE(ReadSvg(ReadWholeFile(plot.Path()), &content));
  EXPECT_EQ(content.rateThreads, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_NE(content.text.find("CT1000-B256、テスト 1 回"), std::string::npos) << content.text;
}

}  // namespace
