/*
 * Draws a thread sweep as an SVG document built up as one string. SweepPlotSvg sorts a copy of the
 * points, derives the scales of the three axes from their largest values, and then maps each
 * figure to picture coordinates through small lambdas. Canvas collects the elements in drawing
 * order, and since SVG paints later elements over earlier ones, the grid comes first, then the
 * ideal line, then the measured lines and their markers. The tick helpers choose round steps, so
 * the axis tops must be computed before anything is placed.
 */
#include "cli/sweep_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The drawing area inside the 900 x 560 picture.
constexpr double LEFT = 100, RIGHT = 800, TOP = 90, BOTTOM = 450;
// A series shares its colour with its axis, tick numbers and legend entry, which tells the reader
// which of the two vertical scales applies.
constexpr const char* RATE_COLOUR = "#1f5fa8";
constexpr const char* EFFICIENCY_COLOUR = "#d0661c";
constexpr const char* IDEAL_COLOUR = "#888";

// Covers text between tags and inside double-quoted attributes; a single quote stays as it is.
// Canvas::Text applies it, so its callers pass plain text, as escaping beforehand would show the
// entities.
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

// A round step (1, 2 or 5 times a power of ten) that splits 0..max into
// at most six parts.
double TickStep(double max) {
  if (max <= 0) return 1;
  // For a max of 1050 the rough step is 175 and the power 100; 1 * 100 is too small, so the step
  // is 200. For 4200 the rough step is 700, even 5 * 100 falls short, and the result is 1000.
  const double rough = max / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

// The axis top: max with a little room above it, rounded up to a whole step.
double AxisTop(double max, double step) {
  // With max 1000 and step 200, 1050 / 200 is 5.25, rounded up to 6, so the top is 1200. A max of
  // 0 would give 0; taking at least one step keeps the top usable as a divisor.
  return std::max(step, std::ceil(max * 1.05 / step) * step);
}

std::string TickNumber(double value, double step) {
  // Just enough decimals to tell neighbouring ticks apart: a step of 20 needs none, 0.5 needs one,
  // and 0.05 needs two.
  return Fixed(value, step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step))));
}

// Accumulates SVG elements in call order. Attributes given as extra go in unescaped directly after
// the last one, so they must begin with a space.
class Canvas {
 public:
  void Line(double x1, double y1, double x2, double y2, const char* stroke, double width,
            const char* extra = "") {
    m_svg += "<line x1=\"" + Fixed(x1, 1) + "\" y1=\"" + Fixed(y1, 1) + "\" x2=\"" + Fixed(x2, 1) +
             "\" y2=\"" + Fixed(y2, 1) + "\" stroke=\"" + stroke + "\" stroke-width=\"" +
             Fixed(width, 1) + "\"" + extra + "/>\n";
  }
  void Text(double x, double y, const std::string& text, const char* anchor, int size,
            const char* extra = "") {
    m_svg += "<text x=\"" + Fixed(x, 1) + "\" y=\"" + Fixed(y, 1) + "\" text-anchor=\"" + anchor +
             "\" font-size=\"" + std::to_string(size) + "\"" + extra + ">" + Escaped(text) +
             "</text>\n";
  }
  // Takes finished markup without escaping; text from outside belongs in Text instead.
  void Raw(const std::string& text) { m_svg += text; }
  const std::string& Svg() const { return m_svg; }

 private:
  std::string m_svg;
};

}  // namespace

std::string SweepPlotSvg(const std::vector<SweepPoint>& points, const std::string& title,
                         const std::string& subtitle) {
  // The caller's order is left alone. The sorted copy makes front and back the smallest and
  // largest counts and keeps the polylines running left to right.
  std::vector<SweepPoint> sorted = points;
  std::sort(sorted.begin(), sorted.end(),
            [](const SweepPoint& a, const SweepPoint& b) { return a.threads < b.threads; });
  // Linear scaling from the smallest thread count: its rate per thread
  // times the threads.
  const double idealPerThread =
      sorted.empty() || sorted.front().threads == 0
          ? 0
          : sorted.front().calculationsPerSecond / sorted.front().threads;
  // Starting efficiency at 1 keeps the 100 % level on the chart even when each point lies below
  // it.
  double maxThreads = 1, maxRate = 0, maxEfficiency = 1;
  for (const SweepPoint& point : sorted) {
    maxThreads = std::max(maxThreads, static_cast<double>(point.threads));
    // The ideal rate counts too, so that the dashed line stays inside the drawing area: 100/s at 1
    // thread and 500/s at 8 make maxRate 800.
    maxRate = std::max({maxRate, point.calculationsPerSecond, idealPerThread * point.threads});
    maxEfficiency = std::max(maxEfficiency, point.efficiency);
  }
  // Room right of the largest count for its tick label.
  const double threadTop = maxThreads * 1.04 + 0.5;
  const double rateStep = TickStep(maxRate * 1.05);
  const double rateTop = AxisTop(maxRate, rateStep);
  // 105 is 100 for percent times the 1.05 headroom that AxisTop also adds. An efficiency of 1
  // gives a step of 20 and a top of 120.
  const double efficiencyStep = TickStep(maxEfficiency * 105);
  const double efficiencyTop = AxisTop(maxEfficiency * 100, efficiencyStep);
  auto x = [&](double threads) { return LEFT + (RIGHT - LEFT) * threads / threadTop; };
  // SVG's y grows downwards, so values are subtracted from BOTTOM: rate 0 lies at 450 and rateTop
  // at 90.
  auto yRate = [&](double rate) { return BOTTOM - (BOTTOM - TOP) * rate / rateTop; };
  auto yEfficiency = [&](double percent) {
    return BOTTOM - (BOTTOM - TOP) * percent / efficiencyTop;
  };

  Canvas canvas;
  canvas.Raw(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"560\" "
      "viewBox=\"0 0 900 560\" font-family=\"sans-serif\">\n"
      "<rect width=\"900\" height=\"560\" fill=\"white\"/>\n");
  canvas.Text(450, 34, title, "middle", 18, " font-weight=\"bold\"");
  canvas.Text(450, 60, subtitle, "middle", 13, " fill=\"#444\"");

  // Grid and ticks: the measured thread counts below, the rate on the
  // left, efficiency right.
  for (const SweepPoint& point : sorted) {
    canvas.Line(x(point.threads), BOTTOM, x(point.threads), BOTTOM + 5, "#333", 1);
    canvas.Text(x(point.threads), BOTTOM + 20, std::to_string(point.threads), "middle", 12,
                " class=\"thread-tick\"");
  }
  // Repeated addition of a fractional step can end slightly above the top; the half step of
  // tolerance still lets the last tick be drawn.
  for (double r = 0; r <= rateTop + rateStep / 2; r += rateStep) {
    canvas.Line(LEFT, yRate(r), RIGHT, yRate(r), "#ddd", 1);
    canvas.Text(LEFT - 8, yRate(r) + 4, TickNumber(r, rateStep), "end", 12,
                (std::string(" fill=\"") + RATE_COLOUR + "\"").c_str());
  }
  for (double e = 0; e <= efficiencyTop + efficiencyStep / 2; e += efficiencyStep) {
    canvas.Line(RIGHT, yEfficiency(e), RIGHT + 5, yEfficiency(e), EFFICIENCY_COLOUR, 1);
    canvas.Text(RIGHT + 9, yEfficiency(e) + 4, TickNumber(e, efficiencyStep), "start", 12,
                (std::string(" fill=\"") + EFFICIENCY_COLOUR + "\"").c_str());
  }
  canvas.Line(LEFT, BOTTOM, RIGHT, BOTTOM, "#333", 1.5);
  canvas.Line(LEFT, TOP, LEFT, BOTTOM, RATE_COLOUR, 1.5);
  canvas.Line(RIGHT, TOP, RIGHT, BOTTOM, EFFICIENCY_COLOUR, 1.5);
  canvas.Text((LEFT + RIGHT) / 2, BOTTOM + 46, "スレッド数 (本)", "middle", 14);
  // Written raw because a rotated label is placed by its transform, not by the x and y that Text
  // writes. The middle of the axis is (90 + 450) / 2 = 270.
  canvas.Raw("<text transform=\"translate(28 " + Fixed((TOP + BOTTOM) / 2, 1) +
             ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\" fill=\"" + RATE_COLOUR +
             "\">計算回数/秒 (回/s)</text>\n");
  canvas.Raw("<text transform=\"translate(872 " + Fixed((TOP + BOTTOM) / 2, 1) +
             ") rotate(90)\" text-anchor=\"middle\" font-size=\"14\" fill=\"" +
             EFFICIENCY_COLOUR + "\">効率 (%)</text>\n");

  // Linear scaling, dashed, beneath the measured series.
  if (!sorted.empty()) {
    // front and back need at least one point, hence the check around this. With a single thread
    // count both ends of the line coincide.
    const double first = sorted.front().threads, last = sorted.back().threads;
    canvas.Line(x(first), yRate(idealPerThread * first), x(last), yRate(idealPerThread * last),
                IDEAL_COLOUR, 1.5, " class=\"ideal-line\" stroke-dasharray=\"6 4\"");
  }

  // The two series: a line through the points, a marker per thread count.
  std::string ratePath, efficiencyPath;
  for (const SweepPoint& point : sorted) {
    ratePath += (ratePath.empty() ? "" : " ") + Fixed(x(point.threads), 1) + "," +
                Fixed(yRate(point.calculationsPerSecond), 1);
    efficiencyPath += (efficiencyPath.empty() ? "" : " ") + Fixed(x(point.threads), 1) + "," +
                      Fixed(yEfficiency(point.efficiency * 100), 1);
  }
  canvas.Raw(std::string("<polyline class=\"rate-line\" fill=\"none\" stroke=\"") + RATE_COLOUR +
             "\" stroke-width=\"2.5\" points=\"" + ratePath + "\"/>\n");
  canvas.Raw(std::string("<polyline class=\"efficiency-line\" fill=\"none\" stroke=\"") +
             EFFICIENCY_COLOUR + "\" stroke-width=\"2\" points=\"" +
             efficiencyPath + "\"/>\n");
  for (const SweepPoint& point : sorted) {
    const std::string threads = std::to_string(point.threads);
    // The title child is what browsers show as a tooltip over the marker.
    canvas.Raw("<circle class=\"rate\" data-threads=\"" + threads + "\" cx=\"" +
               Fixed(x(point.threads), 1) + "\" cy=\"" +
               Fixed(yRate(point.calculationsPerSecond), 1) + "\" r=\"5\" fill=\"" + RATE_COLOUR +
               "\"><title>" + threads + " スレッド: " + Fixed(point.calculationsPerSecond, 1) +
               " 回/s</title></circle>\n");
    // A rect is placed by its top left corner, so 4, half its side, is subtracted to centre it on
    // the point.
    canvas.Raw("<rect class=\"efficiency\" data-threads=\"" + threads + "\" x=\"" +
               Fixed(x(point.threads) - 4, 1) + "\" y=\"" +
               Fixed(yEfficiency(point.efficiency * 100) - 4, 1) +
               "\" width=\"8\" height=\"8\" fill=\"" + EFFICIENCY_COLOUR + "\"><title>" + threads +
               " スレッド: 効率 " + Fixed(point.efficiency * 100, 1) + " %</title></rect>\n");
  }

  // Legend, in one row below the threads axis.
  const double legendY = BOTTOM + 72;
  // The legend strokes repeat the widths, colours and dashes of the lines above and must be
  // changed along with them.
  canvas.Line(110, legendY, 140, legendY, RATE_COLOUR, 2.5);
  canvas.Text(148, legendY + 4, "計算回数/秒 (左の目盛り)", "start", 13);
  canvas.Line(340, legendY, 370, legendY, IDEAL_COLOUR, 1.5, " stroke-dasharray=\"6 4\"");
  canvas.Text(378, legendY + 4, "線形の場合の計算回数/秒", "start", 13);
  canvas.Line(560, legendY, 590, legendY, EFFICIENCY_COLOUR, 2);
  canvas.Text(598, legendY + 4, "効率 (右の目盛り、100% で線形)", "start", 13);
  canvas.Raw("</svg>\n");
  return canvas.Svg();
}
