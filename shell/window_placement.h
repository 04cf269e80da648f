// Where the main window goes at start. The position kept in the settings is
// the corner of the window's client area, the part inside a window manager's
// frame: it is what the window reports at the end and what it is placed by
// at the next start, so a window that was not moved comes back to the same
// place, with a frame or without, whether or not the frame is known yet.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The client corner for a window stored at (storedX, storedY), with a client
// area of clientSize and a frame that adds frame around it (none before the
// desktop has reported one). The whole window is kept on the work area: an
// edge left of or above it goes to 0, an edge past its right or bottom comes
// back onto that edge, and a window corner of (0, 0) becomes (0, 1). The sums
// are taken in 64 bits, so every stored value gives a place on the work area.
QPoint PlaceOnWorkArea(int storedX, int storedY, QSize clientSize, QMargins frame, QRect workArea);
