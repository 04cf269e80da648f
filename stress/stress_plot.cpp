/*
 * Turns the telemetry samples of a run into one SVG string with two panels above each other.
 * StressPlotSvg first regroups the samples, which hold a value per CPU, into a series per CPU,
 * then has Panel draw the rates and the frequencies on the same CSvgChart, and adds the time ticks
 * and the legend itself. Both panels and the ticks share one time scale, and colours go by a CPU's
 * place in the list, not by its number.
 */
#include "stress/stress_plot.h"

#include <algorithm>

#include "console/svg_chart.h"

namespace {

// Two drawing areas inside the 900 x 760 picture.
constexpr int WIDTH = 900, HEIGHT = 760;
constexpr double LEFT = 100, RIGHT = 760;
// SVG's y grows downwards, so each TOP is the smaller number. Both panels are 270 high.
constexpr double RATE_TOP = 90, RATE_BOTTOM = 360;
constexpr double FREQUENCY_TOP = 420, FREQUENCY_BOTTOM = 690;
constexpr SvgLegendStyle LEGEND = {24, 6, 12};
// One colour per CPU, repeated past the twelfth.
constexpr const char* COLOURS[] = {"#1f5fa8", "#d0661c", "#2e8b57", "#b8336a",
                                   "#6a4c93", "#8c6d1f", "#1b998b", "#e84855",
                                   "#3d5a80", "#7a9e1e", "#c44900", "#5f0f40"};

// Index 12 gives the first colour again. Panel and the legend pass the same index, which is what
// makes a line and its entry match.
const char* Colour(std::size_t i) { return COLOURS[i % (sizeof COLOURS / sizeof COLOURS[0])]; }

// One panel: a value of each CPU against time, from series[cpu][sample].
void Panel(CSvgChart* chart, double top, double bottom, double timeTop,
           const std::vector<double>& times, const std::vector<std::vector<double>>& series,
           const std::vector<int>& cpus, const std::string& axisName, const char* lineClass) {
  double max = 0;
  for (const std::vector<double>& values : series) {
    for (const double value : values) max = std::max(max, value);
  }
  const SvgScale scale = SvgScale::For(max, 1.05);
  auto x = [&](double t) { return LEFT + (RIGHT - LEFT) * t / timeTop; };
  // Zero lands on bottom and scale.top on top: in the rate panel with scale.top 10, a rate of 5
  // gives 360 - 270 * 5 / 10 = 225.
  auto y = [&](double v) { return bottom - (bottom - top) * v / scale.top; };
  for (const double v : scale.Ticks()) chart->GridLine(LEFT, RIGHT, y(v), scale.Label(v));
  chart->Line(LEFT, bottom, RIGHT, bottom, "#333", 1.5);
  chart->Line(LEFT, top, LEFT, bottom, "#333", 1.5);
  chart->TurnedText(28, (top + bottom) / 2, -90, axisName, 14);
  for (std::size_t c = 0; c < series.size(); ++c) {
    std::vector<std::pair<double, double>> points;
    for (std::size_t k = 0; k < series[c].size() && k < times.size(); ++k) {
      points.emplace_back(x(times[k]), y(series[c][k]));
    }
    // cpus must be at least as long as series; StressPlotSvg sizes both of its series by
    // cpus.size().
    chart->Polyline(std::string("class=\"") + lineClass + "\" data-cpu=\"" +
                        std::to_string(cpus[c]) + "\" fill=\"none\" stroke=\"" + Colour(c) +
                        "\" stroke-width=\"1.8\"",
                    points);
  }
}

}  // namespace

std::string StressPlotSvg(const std::vector<StressTelemetrySample>& samples,
                          const std::vector<int>& cpus, const std::string& title,
                          const std::string& subtitle) {
  // The rates are of the span before each sample: the first sample, at the
  // start, has none.
  std::vector<double> rateTimes, frequencyTimes;
  std::vector<std::vector<double>> rates(cpus.size()), frequencies(cpus.size());
  bool anyFrequency = false;
  // Starting at 1 second gives the time axis a length even with no samples, or with just the one
  // at 0.
  double timeMax = 1;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const StressTelemetrySample& sample = samples[k];
    timeMax = std::max(timeMax, sample.elapsedSeconds);
    if (k > 0) rateTimes.push_back(sample.elapsedSeconds);
    frequencyTimes.push_back(sample.elapsedSeconds);
    for (std::size_t c = 0; c < cpus.size(); ++c) {
      // A missing value counts as 0, so each series keeps one point per entry of its times.
      if (k > 0) rates[c].push_back(c < sample.unitsPerSecond.size() ? sample.unitsPerSecond[c] : 0);
      const double mhz = c < sample.frequencyMhz.size() ? sample.frequencyMhz[c] : 0;
      anyFrequency = anyFrequency || mhz > 0;
      frequencies[c].push_back(mhz);
    }
  }
  const SvgScale time = SvgScale::For(timeMax, 1.02);
  // Has to stay the same mapping as x in Panel, or the ticks would no longer stand under the
  // points they date.
  auto x = [&](double t) { return LEFT + (RIGHT - LEFT) * t / time.top; };

  CSvgChart chart(WIDTH, HEIGHT, title, subtitle);
  Panel(&chart, RATE_TOP, RATE_BOTTOM, time.top, rateTimes, rates, cpus, "単位/秒", "rate-line");
  // One reading above 0 is enough for the panel; with none, its lines would all lie flat on the
  // axis, so a note takes their place.
  if (anyFrequency) {
    Panel(&chart, FREQUENCY_TOP, FREQUENCY_BOTTOM, time.top, frequencyTimes, frequencies, cpus,
          "周波数 (MHz)", "frequency-line");
  } else {
    chart.Text((LEFT + RIGHT) / 2, (FREQUENCY_TOP + FREQUENCY_BOTTOM) / 2,
               "周波数: このシステムでは取得できません (cpufreq がありません)", "middle", 14,
               " class=\"no-frequency\" fill=\"#666\"");
  }
  for (const double t : time.Ticks()) {
    for (const double bottom : {RATE_BOTTOM, FREQUENCY_BOTTOM}) {
      chart.BottomTick(x(t), bottom, time.Label(t));
    }
  }
  chart.Text((LEFT + RIGHT) / 2, FREQUENCY_BOTTOM + 46, "経過時間 (秒)", "middle", 14);
  // Legend: one entry per CPU, right of the panels.
  for (std::size_t c = 0; c < cpus.size() && c < 30; ++c) {
    chart.LegendEntry(RIGHT + 20, RATE_TOP + 18 * static_cast<double>(c), LEGEND, Colour(c), 2.5,
                      "CPU " + std::to_string(cpus[c]));
  }
  return chart.Finish();
}
