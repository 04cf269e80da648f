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

// Horizontal dialog units are wider than the font's by this ratio. Qt's
// controls keep wider frames and arrows than the classic ones the templates
// were laid out for, and the gothic that stands in for the template font has
// wider digits: at the font's own unit a number edit of 40 units beside its
// spin would show seven of its ten digits. Heights keep the font's unit.
constexpr int kWidthScaleNumerator = 11;
constexpr int kWidthScaleDenominator = 8;

// Maps a rectangle in dialog units to pixels, horizontal units widened as
// above; each edge is mapped on its own, so controls that touch in dialog
// units touch in pixels.
QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units);

// The dialog font of a template: face and point size, falling back to a
// Japanese proportional gothic when the face is not installed.
QFont DialogFont(const char* face, int pointSize);
