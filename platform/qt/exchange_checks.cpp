/*
 * Reads an unsigned number from an edit's text by hand, and builds the failure messages by filling
 * bounds into string table texts.
 */
#include "platform/qt/exchange_checks.h"

#include "resources/string_table.h"

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

bool ParseUnsignedStep(const QString& text, uint32_t* value) {
  // The cut comes first, so nothing past character 31 is seen: 31 digits followed by "x" still
  // succeed.
  const QString head = text.left(kNumberStepMaxChars);
  const int size = int(head.size());
  int at = 0;
  while (at < size && IsBlank(head[at])) ++at;
  if (at < size && head[at] == QLatin1Char('-')) return false;
  const int first = at;
  // Kept at most one past the 32-bit maximum, so it never overflows.
  uint64_t number = 0;
  for (; at < size && IsDigit(head[at]); ++at) {
    number = number * 10 + uint64_t(head[at].unicode() - '0');
    // "4294967296" is held here, and further digits bring it back here, so the result is
    // 4294967295.
    if (number > UINT32_MAX) number = uint64_t(UINT32_MAX) + 1;
  }
  for (; at < size; ++at) {
    if (!IsBlank(head[at])) return false;
  }
  // Empty or all-blank text gets here with first equal to size and fails; "0" and "000" pass.
  if (number == 0 && (first >= size || head[first] != QLatin1Char('0'))) return false;
  *value = number > UINT32_MAX ? UINT32_MAX : uint32_t(number);
  return true;
}

QString PositiveIntegerMessage() {
  return QString::fromUtf8(LoadStringResource(IDS_DDX_POSITIVE_INTEGER));
}

QString IntegerRangeMessage(uint32_t min, uint32_t max) {
  return QString::fromUtf8(LoadStringResource(IDS_DDX_INTEGER_RANGE))
      .arg(QString::number(min), QString::number(max));
}

QString MaxCharsMessage(int maxChars) {
  return QString::fromUtf8(LoadStringResource(IDS_DDX_MAX_CHARS)).arg(QString::number(maxChars));
}
