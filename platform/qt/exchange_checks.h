// The checks of the data exchange as plain functions: reading a number from
// an edit's text, and the messages shown when a check fails.
#pragma once

#include <QString>
#include <cstdint>

// The number step reads at most this many characters of the text.
constexpr int kNumberStepMaxChars = 31;

// Reads an unsigned 32-bit number from the first kNumberStepMaxChars
// characters of text: leading blanks and tabs are skipped, a "-" there
// fails, the decimal digits saturate at 4294967295, only blanks and tabs
// may follow, and 0 counts only when its first character read is "0" (so a
// text with no digits fails). *value is written only on success.
bool ParseUnsignedStep(const QString& text, uint32_t* value);

// "正の整数を入力してください。"
QString PositiveIntegerMessage();
// "%1 から %2 までの整数を入力してください。" with the bounds as unsigned decimals.
QString IntegerRangeMessage(uint32_t min, uint32_t max);
// "%1 文字以内で入力してください。"
QString MaxCharsMessage(int maxChars);
