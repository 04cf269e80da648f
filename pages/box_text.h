// Texts of the multi-line boxes. The program writes its line breaks as
// "\r\n"; a box shows each "\r\n" (or lone "\n") as one line break and hands
// its text back with "\n" between the lines.
#pragma once

#include <QString>

// A box's plain text with "\r\n" for every line break, the form in which
// the program wrote it.
QString BoxTextWithCrLf(const QString& boxText);
