/*
 * Tests whether the log is over its limit and cuts off one line.
 */
#include "pages/log_window.h"

bool LogIsFull(int displayLines) { return displayLines > kLogMaxDisplayLines; }

QString DropFirstLine(const QString& text) {
  const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
  return lineFeed < 0 ? text : text.mid(lineFeed + 1);
}
