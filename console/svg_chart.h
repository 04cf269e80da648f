// The frame the program's SVG charts share (the thread sweep's and the
// stress run's): a white picture with a title and subtitle on top, lines
// and texts placed in pixels, axis ticks, legend entries, and round scales
// for the axes. Coordinates are written with one decimal, so one chart's
// data always gives the same bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

// text with &, <, > and " written as entities: fit for element text and
// attribute values.
std::string SvgEscaped(const std::string& text);

// An axis from 0 to top in steps of step: a round step (1, 2 or 5 times a
// power of ten) that splits the span into at most six parts.
struct SvgScale {
  double step = 1;
  double top = 1;

  // The scale for values from 0 to max (max >= 0): the step splits
  // max * room; the top is max with 5 % above it, rounded up to a whole
  // step, and at least one step.
  static SvgScale For(double max, double room);
  // 0, step, 2 step, ... up to top (both ends included).
  std::vector<double> Ticks() const;
  // A tick's number, with as many decimals as the step needs.
  std::string Label(double value) const;
};

// How a chart draws its legend entries: a sample of the series' line, then
// its label after a gap.
struct SvgLegendStyle {
  double lineLength;
  double gap;
  int fontSize;
};

// An SVG document being written, width x height pixels.
class CSvgChart {
 public:
  // Opens the document: the white background, title (bold) and subtitle
  // centred on top. Both are UTF-8, escaped here.
  CSvgChart(int width, int height, const std::string& title, const std::string& subtitle);

  // extra: further attributes, written as given (" class=\"ideal-line\"").
  void Line(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
            const std::string& extra = "");
  // text (escaped here) at its baseline y; anchor is start, middle or end.
  void Text(double x, double y, const std::string& text, const char* anchor, int size,
            const std::string& extra = "");
  // text centred on (x, y) and turned by degrees: a vertical axis's name.
  void TurnedText(int x, double y, int degrees, const std::string& text, int size,
                  const std::string& extra = "");
  // A line through points: attributes are the polyline's own (class, fill,
  // stroke, ...), written as given.
  void Polyline(const std::string& attributes, const std::vector<std::pair<double, double>>& points);

  // A light grid line across left..right at y, its label right-aligned left
  // of it.
  void GridLine(double left, double right, double y, const std::string& label,
                const std::string& labelExtra = "");
  // A tick down from the horizontal axis at (x, axisY), its label below it.
  void BottomTick(double x, double axisY, const std::string& label,
                  const std::string& labelExtra = "");
  // A legend entry whose sample line starts at (x, y).
  void LegendEntry(double x, double y, const SvgLegendStyle& style, const std::string& stroke,
                   double strokeWidth, const std::string& label,
                   const std::string& lineExtra = "");

  // Markup written as given: elements the frame has no call for.
  void Raw(const std::string& markup);
  // Closes the document and gives it.
  std::string Finish();

 private:
  std::string m_svg;
};
