// Dialog units: template places and sizes are given in units of the dialog
// font, a quarter of its average character width across and an eighth of its
// character height down, so a layout keeps its proportions at any DPI.
#pragma once

#include <QFont>
#include <QRect>

// The font's base units in pixels: the average width of the 52 letters A-Z
// a-z, and the character height (ascent plus descent).
struct DialogBaseUnits {
  int cx;
  int cy;
};

// a * b / c rounded to the nearest integer, halves away from zero, computed
// without intermediate overflow; -1 when c is 0.
int MulDiv(int a, int b, int c);

DialogBaseUnits BaseUnitsOfFont(const QFont& font);

// Maps a rectangle in dialog units to pixels; each edge is mapped on its own,
// so controls that touch in dialog units touch in pixels.
QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units);

// The dialog font of a template: face and point size, falling back to a
// Japanese proportional gothic when the face is not installed.
QFont DialogFont(const char* face, int pointSize);
