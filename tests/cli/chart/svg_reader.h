// The benchmark's SVG chart read back by an XML parser: the markers of each
// series and the texts.
#pragma once

#include <string>
#include <vector>

struct SvgContent {
  std::string root;
  // The data-threads attribute of each element of class "rate" and
  // "efficiency", in document order.
  std::vector<std::string> rateThreads;
  std::vector<std::string> efficiencyThreads;
  // "cx,cy" of each rate marker, in document order.
  std::vector<std::string> rateCentres;
  // The texts of the elements of class "thread-tick", in document order.
  std::vector<std::string> threadTicks;
  // "x1,y1" of each line of class "ideal-line".
  std::vector<std::string> idealStarts;
  std::string text;  // every text node, concatenated
};

// False when the document is not well-formed XML.
bool ReadSvg(const std::string& document, SvgContent* svg);
