/*
 * Draws a thread sweep as an SVG chart with two vertical scales over one thread axis. The points
 * are copied and sorted, their maxima fix the scales, and three small functions then map threads,
 * rates and percentages to picture coordinates. Everything drawn afterwards goes through these
 * functions, so lines, ticks and markers agree. Elements are added from back to front: grid and
 * axes, the ideal line, the measured lines, then the markers and the legend.
 */
#include "cli/sweep_plot.h"

#include <algorithm>

#include "console/number_text.h"
#include "console/svg_chart.h"

namespace {

// The drawing area inside the 900 x 560 picture.
constexpr int WIDTH = 900, HEIGHT = 560;
// SVG's y grows downwards, so TOP is the smaller number and a larger value is drawn at a smaller
// y.
constexpr double LEFT = 100, RIGHT = 800, TOP = 90, BOTTOM = 450;
constexpr SvgLegendStyle LEGEND = {30, 8, 13};
constexpr const char* RATE_COLOUR = "#1f5fa8";
constexpr const char* EFFICIENCY_COLOUR = "#d0661c";
constexpr const char* IDEAL_COLOUR = "#888";

std::string Fill(const char* colour) { return std::string(" fill=\"") + colour + "\""; }

}  // namespace

std::string SweepPlotSvg(const std::vector<SweepPoint>& points, const std::string& title,
                         const std::string& subtitle) {
  // The order matters twice: the front point is the base of the ideal line, and the polylines join
  // neighbours from left to right.
  std::vector<SweepPoint> sorted = points;
  std::sort(sorted.begin(), sorted.end(),
            [](const SweepPoint& a, const SweepPoint& b) { return a.threads < b.threads; });
  // Linear scaling from the smallest thread count: its rate per thread
  // times the threads.
  const double idealPerThread =
      sorted.empty() || sorted.front().threads == 0
          ? 0
          : sorted.front().calculationsPerSecond / sorted.front().threads;
  // Starting at 1 keeps the thread axis from having zero width when there are no points, and keeps
  // 100% on the efficiency scale even if every point is below it.
  double maxThreads = 1, maxRate = 0, maxEfficiency = 1;
  for (const SweepPoint& point : sorted) {
    maxThreads = std::max(maxThreads, static_cast<double>(point.threads));
    // The ideal rate counts too, or its line could leave the picture: with 100/s at 1 thread and
    // 300/s at 4, the ideal reaches 400.
    maxRate = std::max({maxRate, point.calculationsPerSecond, idealPerThread * point.threads});
    maxEfficiency = std::max(maxEfficiency, point.efficiency);
  }
  // Room right of the largest count for its tick label.
  const double threadTop = maxThreads * 1.04 + 0.5;
  const SvgScale rate = SvgScale::For(maxRate, 1.05);
  const SvgScale efficiency = SvgScale::For(maxEfficiency * 100, 1.05);
  // With 8 threads as the maximum, threadTop is 8.82 and x(8) is about 734.9, which leaves some 65
  // units before the right axis.
  auto x = [&](double threads) { return LEFT + (RIGHT - LEFT) * threads / threadTop; };
  auto yRate = [&](double value) { return BOTTOM - (BOTTOM - TOP) * value / rate.top; };
  auto yEfficiency = [&](double percent) {
    return BOTTOM - (BOTTOM - TOP) * percent / efficiency.top;
  };

  CSvgChart chart(WIDTH, HEIGHT, title, subtitle);
  // Grid and ticks: the measured thread counts below, the rate on the
  // left, efficiency right.
  for (const SweepPoint& point : sorted) {
    chart.BottomTick(x(point.threads), BOTTOM, std::to_string(point.threads),
                     " class=\"thread-tick\"");
  }
  for (const double r : rate.Ticks()) {
    chart.GridLine(LEFT, RIGHT, yRate(r), rate.Label(r), Fill(RATE_COLOUR));
  }
  for (const double e : efficiency.Ticks()) {
    // Efficiency gets short marks outside the right axis instead of grid lines, since its ticks
    // need not fall at the same heights as those of the rate.
    chart.Line(RIGHT, yEfficiency(e), RIGHT + 5, yEfficiency(e), EFFICIENCY_COLOUR, 1);
    chart.Text(RIGHT + 9, yEfficiency(e) + 4, efficiency.Label(e), "start", 12,
               Fill(EFFICIENCY_COLOUR));
  }
  chart.Line(LEFT, BOTTOM, RIGHT, BOTTOM, "#333", 1.5);
  chart.Line(LEFT, TOP, LEFT, BOTTOM, RATE_COLOUR, 1.5);
  chart.Line(RIGHT, TOP, RIGHT, BOTTOM, EFFICIENCY_COLOUR, 1.5);
  chart.Text((LEFT + RIGHT) / 2, BOTTOM + 46, "スレッド数 (本)", "middle", 14);
  chart.TurnedText(28, (TOP + BOTTOM) / 2, -90, "計算回数/秒 (回/s)", 14, Fill(RATE_COLOUR));
  chart.TurnedText(872, (TOP + BOTTOM) / 2, 90, "効率 (%)", 14, Fill(EFFICIENCY_COLOUR));

  // Linear scaling, dashed, beneath the measured series.
  if (!sorted.empty()) {
    const double first = sorted.front().threads, last = sorted.back().threads;
    // The first measured point lies on this line by construction. With a single point both ends
    // coincide.
    chart.Line(x(first), yRate(idealPerThread * first), x(last), yRate(idealPerThread * last),
               IDEAL_COLOUR, 1.5, " class=\"ideal-line\" stroke-dasharray=\"6 4\"");
  }

  // The two series: a line through the points, a marker per thread count.
  std::vector<std::pair<double, double>> ratePoints, efficiencyPoints;
  for (const SweepPoint& point : sorted) {
    ratePoints.emplace_back(x(point.threads), yRate(point.calculationsPerSecond));
    efficiencyPoints.emplace_back(x(point.threads), yEfficiency(point.efficiency * 100));
  }
  chart.Polyline(std::string("class=\"rate-line\" fill=\"none\" stroke=\"") + RATE_COLOUR +
                     "\" stroke-width=\"2.5\"",
                 ratePoints);
  chart.Polyline(std::string("class=\"efficiency-line\" fill=\"none\" stroke=\"") +
                     EFFICIENCY_COLOUR + "\" stroke-width=\"2\"",
                 efficiencyPoints);
  // Markers come after both polylines, so they lie on top of them.
  for (const SweepPoint& point : sorted) {
    const std::string threads = std::to_string(point.threads);
    chart.Raw("<circle class=\"rate\" data-threads=\"" + threads + "\" cx=\"" +
              FixedText(x(point.threads), 1) + "\" cy=\"" +
              FixedText(yRate(point.calculationsPerSecond), 1) + "\" r=\"5\" fill=\"" +
              RATE_COLOUR + "\"><title>" + threads + " スレッド: " +
              FixedText(point.calculationsPerSecond, 1) + " 回/s</title></circle>\n");
    // A rect is placed by its corner, so half its side of 8 is taken off each coordinate to centre
    // it on the point.
    chart.Raw("<rect class=\"efficiency\" data-threads=\"" + threads + "\" x=\"" +
              FixedText(x(point.threads) - 4, 1) + "\" y=\"" +
              FixedText(yEfficiency(point.efficiency * 100) - 4, 1) +
              "\" width=\"8\" height=\"8\" fill=\"" + EFFICIENCY_COLOUR + "\"><title>" + threads +
              " スレッド: 効率 " + FixedText(point.efficiency * 100, 1) + " %</title></rect>\n");
  }

  // Legend, in one row below the threads axis.
  const double legendY = BOTTOM + 72;
  chart.LegendEntry(110, legendY, LEGEND, RATE_COLOUR, 2.5, "計算回数/秒 (左の目盛り)");
  chart.LegendEntry(340, legendY, LEGEND, IDEAL_COLOUR, 1.5, "線形の場合の計算回数/秒",
                    " stroke-dasharray=\"6 4\"");
  chart.LegendEntry(560, legendY, LEGEND, EFFICIENCY_COLOUR, 2, "効率 (右の目盛り、100% で線形)");
  return chart.Finish();
}
