/*
 * Builds an SVG document by appending markup to one string. The constructor opens it, the drawing
 * calls add elements in painting order, so later ones cover earlier ones, and Finish closes it and
 * moves the string out, after which nothing more may be drawn. Grid lines, ticks and legend
 * entries are made from Line and Text. Text content is escaped on the way in, but strokes,
 * anchors, extra attributes and raw markup are not, so callers must escape any data they put
 * there.
 */
#include "console/svg_chart.h"

#include <algorithm>
#include <cmath>

#include "console/number_text.h"

std::string SvgEscaped(const std::string& text) {
  std::string out;
  // Going byte by byte keeps UTF-8 intact, as no byte of a multi-byte character equals one of
  // these ASCII characters. An apostrophe passes unchanged, so attribute values need double quotes
  // around them.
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

namespace {

double TickStep(double span) {
  // A chart whose values are all 0 has no span, and its logarithm would not be finite.
  if (span <= 0) return 1;
  const double rough = span / 6;
  // The power of ten at or below the rough step: a span of 100 gives 16.7 and the power 10, so the
  // factor 2 is the first to reach it and the step is 20.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  // Reached when the rough step is above 5 times the power: a span of 45 gives 7.5, hence a step
  // of 10.
  return 10 * power;
}

}  // namespace

SvgScale SvgScale::For(double max, double room) {
  SvgScale scale;
  scale.step = TickStep(max * room);
  // With max 100 and room 1 the step is 20, and 105 / 20 rounds up to 6 steps, a top of 120. For
  // max 0 the quotient is 0, and the lower bound of one step keeps the axis from having no length.
  scale.top = std::max(scale.step, std::ceil(max * 1.05 / scale.step) * scale.step);
  return scale;
}

std::vector<double> SvgScale::Ticks() const {
  // Half a step of slack: the sum of steps drifts from the top by a rounding
  // error or two.
  std::vector<double> ticks;
  for (double value = 0; value <= top + step / 2; value += step) ticks.push_back(value);
  return ticks;
}

std::string SvgScale::Label(double value) const {
  // A step of 0.05 has -log10 of about 1.3 and so gets two decimals; 0.2 gets one.
  return FixedText(value, step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step))));
}

CSvgChart::CSvgChart(int width, int height, const std::string& title,
                     const std::string& subtitle) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  m_svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
          "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\">\n"
          "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
  Text(width / 2.0, 34, title, "middle", 18, " font-weight=\"bold\"");
  Text(width / 2.0, 60, subtitle, "middle", 13, " fill=\"#444\"");
}

void CSvgChart::Line(double x1, double y1, double x2, double y2, const std::string& stroke,
                     double width, const std::string& extra) {
  m_svg += "<line x1=\"" + FixedText(x1, 1) + "\" y1=\"" + FixedText(y1, 1) + "\" x2=\"" +
           FixedText(x2, 1) + "\" y2=\"" + FixedText(y2, 1) + "\" stroke=\"" + stroke +
           "\" stroke-width=\"" + FixedText(width, 1) + "\"" + extra + "/>\n";
}

void CSvgChart::Text(double x, double y, const std::string& text, const char* anchor, int size,
                     const std::string& extra) {
  m_svg += "<text x=\"" + FixedText(x, 1) + "\" y=\"" + FixedText(y, 1) + "\" text-anchor=\"" +
           anchor + "\" font-size=\"" + std::to_string(size) + "\"" + extra + ">" +
           SvgEscaped(text) + "</text>\n";
}

void CSvgChart::TurnedText(int x, double y, int degrees, const std::string& text, int size,
                           const std::string& extra) {
  m_svg += "<text transform=\"translate(" + std::to_string(x) + " " + FixedText(y, 1) +
           ") rotate(" + std::to_string(degrees) + ")\" text-anchor=\"middle\" font-size=\"" +
           std::to_string(size) + "\"" + extra + ">" + SvgEscaped(text) + "</text>\n";
}

void CSvgChart::Polyline(const std::string& attributes,
                         const std::vector<std::pair<double, double>>& points) {
  std::string list;
  for (const auto& [x, y] : points) {
    list += (list.empty() ? "" : " ") + FixedText(x, 1) + "," + FixedText(y, 1);
  }
  m_svg += "<polyline " + attributes + " points=\"" + list + "\"/>\n";
}

void CSvgChart::GridLine(double left, double right, double y, const std::string& label,
                         const std::string& labelExtra) {
  Line(left, y, right, y, "#ddd", 1);
  // y grows downward in SVG and marks a text's baseline, so 4 pixels more bring the label's middle
  // near the line.
  Text(left - 8, y + 4, label, "end", 12, labelExtra);
}

void CSvgChart::BottomTick(double x, double axisY, const std::string& label,
                           const std::string& labelExtra) {
  Line(x, axisY, x, axisY + 5, "#333", 1);
  Text(x, axisY + 20, label, "middle", 12, labelExtra);
}

void CSvgChart::LegendEntry(double x, double y, const SvgLegendStyle& style,
                            const std::string& stroke, double strokeWidth,
                            const std::string& label, const std::string& lineExtra) {
  Line(x, y, x + style.lineLength, y, stroke, strokeWidth, lineExtra);
  Text(x + style.lineLength + style.gap, y + 4, label, "start", style.fontSize);
}

void CSvgChart::Raw(const std::string& markup) { m_svg += markup; }

std::string CSvgChart::Finish() {
  m_svg += "</svg>\n";
  // m_svg is a member, so a plain return would copy the whole document.
  return std::move(m_svg);
}
