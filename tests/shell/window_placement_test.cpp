// The window's place at start: a stored client corner, with or without a
// window manager's frame around it, comes back unchanged while the window
// fits, and every stored value, the extremes of 32 bits included, puts the
// whole window, frame and all, on the work area.
#include <QMargins>
#include <QRect>
#include <climits>
#include <gtest/gtest.h>

#include "shell/window_placement.h"

namespace {

const QRect kWorkArea(0, 0, 1280, 1000);
const QSize kClient(436, 551);
const QMargins kNoFrame(0, 0, 0, 0);
const QMargins kTitleBar(1, 20, 1, 1);  // a border and a title bar

struct PlacementCase {
  int x, y;
  QMargins frame;
  QPoint expected;  // the client's corner
};

TEST(WindowPlacement, EveryStoredValueGivesAWindowOnTheWorkArea) {
  const PlacementCase cases[] = {
      {400, 300, kNoFrame, {400, 300}},
      {400, 300, kTitleBar, {400, 300}},
      {844, 449, kNoFrame, {844, 449}},  // touching the right and bottom edges
      {845, 450, kNoFrame, {844, 449}},
      {INT_MAX, INT_MAX, kNoFrame, {844, 449}},
      {INT_MAX, INT_MAX, kTitleBar, {843, 448}},
      {INT_MAX - 435, 10, kNoFrame, {844, 10}},  // x + width just past 2^31
      {INT_MIN, INT_MIN, kNoFrame, {0, 1}},
      {INT_MIN, INT_MIN, kTitleBar, {1, 21}},
      {INT_MIN, INT_MAX, kTitleBar, {1, 448}},
      {-1, INT_MAX, kNoFrame, {0, 449}},
      {0, 0, kNoFrame, {0, 1}},
      {0, 0, kTitleBar, {1, 21}},   // the frame's corner left of and above the area
      {1, 20, kTitleBar, {1, 21}},  // the frame's corner at (0, 0)
      {-32000, -32000, kTitleBar, {1, 21}},  // where a minimised window was
  };
  for (const PlacementCase& c : cases) {
    const QPoint corner = PlaceOnWorkArea(c.x, c.y, kClient, c.frame, kWorkArea);
    EXPECT_EQ(corner, c.expected) << c.x << "," << c.y;
    const QRect window = QRect(corner, kClient).marginsAdded(c.frame);
    EXPECT_TRUE(kWorkArea.contains(window)) << c.x << "," << c.y;
  }
}

}  // namespace
