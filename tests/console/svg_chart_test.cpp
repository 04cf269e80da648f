// The charts' SVG frame: round axis scales at the edges of their range, and
// texts escaped wherever the frame writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "console/svg_chart.h"

namespace {

// Ticks from 0 to the top in whole steps, the top reached whatever the sum
// of steps drifts, and labels with enough decimals to tell them apart.
TEST(SvgScaleTest, TicksCoverTheValuesInRoundStepsAtEveryMagnitude) {
  struct Case {
    double max, room;
    double step, top;
    const char* lastLabel;
  } cases[] = {
      // Nothing measured: one step of one.
      {0, 1.05, 1, 1, "1"},
      // Six steps of 0.02 add up to more than 0.12: the top tick must stay.
      {0.11, 1.05, 0.02, 0.12, "0.12"},
      {0.3, 1.05, 0.1, 0.4, "0.4"},
      {1e-7, 1.05, 2e-8, 1.2e-7, "0.00000012"},
      // A maximum on a step: 5 % room above it takes the next step.
      {6, 1.05, 2, 8, "8"},
      {100, 1.05, 20, 120, "120"},
      {2.5e9, 1.05, 5e8, 3e9, "3000000000"},
      // The time axis's smaller room.
      {58, 1.02, 10, 70, "70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    const SvgScale scale = SvgScale::For(c.max, c.room);
    EXPECT_DOUBLE_EQ(scale.step, c.step);
    EXPECT_DOUBLE_EQ(scale.top, c.top);
    EXPECT_GE(scale.top, c.max);
    const std::vector<double> ticks = scale.Ticks();
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(std::lround(scale.top / scale.step)) + 1);
    EXPECT_LE(ticks.size(), 8u);
    EXPECT_EQ(ticks.front(), 0);
    EXPECT_NEAR(ticks.back(), scale.top, scale.step * 1e-9);
    std::set<std::string> labels;
    for (const double tick : ticks) labels.insert(scale.Label(tick));
    EXPECT_EQ(labels.size(), ticks.size());
    EXPECT_EQ(scale.Label(ticks.back()), c.lastLabel);
  }
}

TEST(SvgChartTest, TextsAreEscapedWhereverTheFrameWritesThem) {
  const std::string markup = "a<b> & \"c\"", escaped = "a&lt;b&gt; &amp; &quot;c&quot;";
  CSvgChart chart(300, 200, markup, markup);
  chart.Text(10, 10, markup, "start", 12);
  chart.TurnedText(28, 100, -90, markup, 14);
  chart.GridLine(40, 280, 50, markup);
  chart.BottomTick(60, 180, markup);
  chart.LegendEntry(40, 190, {20, 5, 12}, "#000", 2, markup);
  const std::string svg = chart.Finish();
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u) << svg;
  EXPECT_NE(svg.find("width=\"300\" height=\"200\" viewBox=\"0 0 300 200\""), std::string::npos);
  EXPECT_EQ(svg.find(markup), std::string::npos) << svg;
  std::size_t count = 0;
  for (std::size_t at = svg.find(escaped); at != std::string::npos; at = svg.find(escaped, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 7u) << svg;
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
