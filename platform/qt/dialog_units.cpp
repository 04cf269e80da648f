/*
 * Chooses the dialog font and converts dialog units to pixels by that font's metrics.
 * BaseUnitsOfFont measures the font, and MapDialogRect scales each edge with MulDiv.
 */
#include "platform/qt/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>
#include <cstdint>

// Rounds halves away from zero, using a 64-bit product: -5 * 3 / 2 gives -8. Both a zero divisor
// and a result too large for int return -1, which a caller cannot tell from a true -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = int64_t{a} * b;
  bool negative = (product < 0) != (c < 0);
  uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t divisor = c < 0 ? uint64_t(-int64_t{c}) : uint64_t(c);
  uint64_t rounded = (magnitude + divisor / 2) / divisor;
  if (rounded > uint64_t(INT32_MAX)) return -1;
  return negative ? -int(rounded) : int(rounded);
}

DialogBaseUnits BaseUnitsOfFont(const QFont& font) {
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing the width of 52 letters by 26 gives twice the average: 338 gives 13, then 7 for 6.5.
  QFontMetrics metrics(font);
  int width = metrics.horizontalAdvance(kLetters);
  // Halves round up, as the average is taken for dialog fonts.
  return DialogBaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units) {
  const int across = units.cx * kWidthScaleNumerator;
  const int acrossDivisor = 4 * kWidthScaleDenominator;
  int left = MulDiv(dialogUnits.x(), across, acrossDivisor);
  int top = MulDiv(dialogUnits.y(), units.cy, 8);
  // Edges are mapped, not sizes, so neighbours meet without gaps: with cy 15, y 3 and height 3
  // give 6 to 11, and a control at y 6 starts at 11.
  int right = MulDiv(dialogUnits.x() + dialogUnits.width(), across, acrossDivisor);
  int bottom = MulDiv(dialogUnits.y() + dialogUnits.height(), units.cy, 8);
  return QRect(left, top, right - left, bottom - top);
}

QFont DialogFont(const char* face, int pointSize) {
  const QString family = QString::fromUtf8(face);
  // Stand-ins that carry every Japanese character of the program's texts.
  static const QStringList kGothics{QStringLiteral("IPAPGothic"),
                                    QStringLiteral("IPA Pゴシック"),
                                    QStringLiteral("IPAGothic")};
  if (QFont::substitutes(family).isEmpty()) QFont::insertSubstitutions(family, kGothics);
  QFont font;
  QStringList families{family};
  families += kGothics;
  font.setFamilies(families);
  font.setPointSize(pointSize > 0 ? pointSize : 9);
  font.setStyleHint(QFont::SansSerif);
  return font;
}
