#include "stress/stress_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Two drawing areas inside the 900 x 760 picture.
constexpr double LEFT = 100, RIGHT = 760;
constexpr double RATE_TOP = 90, RATE_BOTTOM = 360;
constexpr double FREQUENCY_TOP = 420, FREQUENCY_BOTTOM = 690;
// One colour per CPU, repeated past the twelfth.
constexpr const char* COLOURS[] = {"#1f5fa8", "#d0661c", "#2e8b57", "#b8336a",
                                   "#6a4c93", "#8c6d1f", "#1b998b", "#e84855",
                                   "#3d5a80", "#7a9e1e", "#c44900", "#5f0f40"};

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Fixed(double value, int digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// A round step (1, 2 or 5 times a power of ten) that splits 0..max into at
// most six parts.
double TickStep(double max) {
  if (max <= 0) return 1;
  const double rough = max / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

double AxisTop(double max, double step) {
  return std::max(step, std::ceil(max * 1.05 / step) * step);
}

std::string TickNumber(double value, double step) {
  return Fixed(value, step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step))));
}

const char* Colour(std::size_t i) { return COLOURS[i % (sizeof COLOURS / sizeof COLOURS[0])]; }

class Canvas {
 public:
  void Line(double x1, double y1, double x2, double y2, const char* stroke, double width) {
    m_svg += "<line x1=\"" + Fixed(x1, 1) + "\" y1=\"" + Fixed(y1, 1) + "\" x2=\"" + Fixed(x2, 1) +
             "\" y2=\"" + Fixed(y2, 1) + "\" stroke=\"" + stroke + "\" stroke-width=\"" +
             Fixed(width, 1) + "\"/>\n";
  }
  void Text(double x, double y, const std::string& text, const char* anchor, int size,
            const std::string& extra = "") {
    m_svg += "<text x=\"" + Fixed(x, 1) + "\" y=\"" + Fixed(y, 1) + "\" text-anchor=\"" + anchor +
             "\" font-size=\"" + std::to_string(size) + "\"" + extra + ">" + Escaped(text) +
             "</text>\n";
  }
  void Raw(const std::string& text) { m_svg += text; }
  const std::string& Svg() const { return m_svg; }

 private:
  std::string m_svg;
};

// One panel: a value of each CPU against time, from series[cpu][sample].
void Panel(Canvas* canvas, double top, double bottom, double timeTop,
           const std::vector<double>& times, const std::vector<std::vector<double>>& series,
           const std::vector<int>& cpus, const std::string& axisName, const char* lineClass) {
  double max = 0;
  for (const std::vector<double>& values : series) {
    for (const double value : values) max = std::max(max, value);
  }
  const double step = TickStep(max * 1.05);
  const double valueTop = AxisTop(max, step);
  auto x = [&](double t) { return LEFT + (RIGHT - LEFT) * t / timeTop; };
  auto y = [&](double v) { return bottom - (bottom - top) * v / valueTop; };
  for (double v = 0; v <= valueTop + step / 2; v += step) {
    canvas->Line(LEFT, y(v), RIGHT, y(v), "#ddd", 1);
    canvas->Text(LEFT - 8, y(v) + 4, TickNumber(v, step), "end", 12);
  }
  canvas->Line(LEFT, bottom, RIGHT, bottom, "#333", 1.5);
  canvas->Line(LEFT, top, LEFT, bottom, "#333", 1.5);
  canvas->Raw("<text transform=\"translate(28 " + Fixed((top + bottom) / 2, 1) +
              ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">" + Escaped(axisName) +
              "</text>\n");
  for (std::size_t c = 0; c < series.size(); ++c) {
    std::string points;
    for (std::size_t k = 0; k < series[c].size() && k < times.size(); ++k) {
      points += (points.empty() ? "" : " ") + Fixed(x(times[k]), 1) + "," + Fixed(y(series[c][k]), 1);
    }
    canvas->Raw(std::string("<polyline class=\"") + lineClass + "\" data-cpu=\"" +
                std::to_string(cpus[c]) + "\" fill=\"none\" stroke=\"" + Colour(c) +
                "\" stroke-width=\"1.8\" points=\"" + points + "\"/>\n");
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
  double timeMax = 1;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const StressTelemetrySample& sample = samples[k];
    timeMax = std::max(timeMax, sample.elapsedSeconds);
    if (k > 0) rateTimes.push_back(sample.elapsedSeconds);
    frequencyTimes.push_back(sample.elapsedSeconds);
    for (std::size_t c = 0; c < cpus.size(); ++c) {
      if (k > 0) rates[c].push_back(c < sample.unitsPerSecond.size() ? sample.unitsPerSecond[c] : 0);
      const double mhz = c < sample.frequencyMhz.size() ? sample.frequencyMhz[c] : 0;
      anyFrequency = anyFrequency || mhz > 0;
      frequencies[c].push_back(mhz);
    }
  }
  const double timeStep = TickStep(timeMax * 1.02);
  const double timeTop = AxisTop(timeMax, timeStep);
  auto x = [&](double t) { return LEFT + (RIGHT - LEFT) * t / timeTop; };

  Canvas canvas;
  canvas.Raw(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"760\" "
      "viewBox=\"0 0 900 760\" font-family=\"sans-serif\">\n"
      "<rect width=\"900\" height=\"760\" fill=\"white\"/>\n");
  canvas.Text(450, 34, title, "middle", 18, " font-weight=\"bold\"");
  canvas.Text(450, 60, subtitle, "middle", 13, " fill=\"#444\"");
  Panel(&canvas, RATE_TOP, RATE_BOTTOM, timeTop, rateTimes, rates, cpus, "単位/秒",
        "rate-line");
  if (anyFrequency) {
    Panel(&canvas, FREQUENCY_TOP, FREQUENCY_BOTTOM, timeTop, frequencyTimes, frequencies, cpus,
          "周波数 (MHz)", "frequency-line");
  } else {
    canvas.Text((LEFT + RIGHT) / 2, (FREQUENCY_TOP + FREQUENCY_BOTTOM) / 2,
                "周波数: このシステムでは取得できません (cpufreq がありません)", "middle", 14,
                " class=\"no-frequency\" fill=\"#666\"");
  }
  for (double t = 0; t <= timeTop + timeStep / 2; t += timeStep) {
    for (const double bottom : {RATE_BOTTOM, FREQUENCY_BOTTOM}) {
      canvas.Line(x(t), bottom, x(t), bottom + 5, "#333", 1);
      canvas.Text(x(t), bottom + 20, TickNumber(t, timeStep), "middle", 12);
    }
  }
  canvas.Text((LEFT + RIGHT) / 2, FREQUENCY_BOTTOM + 46, "経過時間 (秒)", "middle", 14);
  // Legend: one entry per CPU, right of the panels.
  for (std::size_t c = 0; c < cpus.size() && c < 30; ++c) {
    const double y = RATE_TOP + 18 * static_cast<double>(c);
    canvas.Line(RIGHT + 20, y, RIGHT + 44, y, Colour(c), 2.5);
    canvas.Text(RIGHT + 50, y + 4, "CPU " + std::to_string(cpus[c]), "start", 12);
  }
  canvas.Raw("</svg>\n");
  return canvas.Svg();
}
