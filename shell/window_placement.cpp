#include "shell/window_placement.h"

#include <cstdint>

QPoint PlaceOnWorkArea(int storedX, int storedY, QSize clientSize, QMargins frame, QRect workArea) {
  // The window's own corner and size, frame included.
  int64_t x = int64_t{storedX} - frame.left();
  int64_t y = int64_t{storedY} - frame.top();
  const int64_t width = int64_t{frame.left()} + clientSize.width() + frame.right();
  const int64_t height = int64_t{frame.top()} + clientSize.height() + frame.bottom();
  // The work area's right and bottom edges lie just past its last pixel.
  const int64_t right = int64_t{workArea.x()} + workArea.width();
  const int64_t bottom = int64_t{workArea.y()} + workArea.height();
  // Below an edge becomes 0, not the edge itself.
  if (x < workArea.x()) x = 0;
  if (x + width > right) x = right - width;
  if (y < workArea.y()) y = 0;
  if (y + height > bottom) y = bottom - height;
  if (x == 0 && y == 0) y = 1;
  return QPoint(static_cast<int>(x + frame.left()), static_cast<int>(y + frame.top()));
}
