/*
 * Replaces every "\n" with "\r\n"; text already holding "\r\n" would gain a second "\r".
 */
#include "pages/box_text.h"

QString BoxTextWithCrLf(const QString& boxText) {
  QString text = boxText;
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}
