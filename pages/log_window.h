// The benchmark log keeps about its last 100 lines: once the box displays
// more than that, each append first drops the oldest text line.
#pragma once

#include <QString>

constexpr int kLogMaxDisplayLines = 100;

// True when a log that displays displayLines lines (wrapped lines counted
// once per display line, the empty line after a final break included) must
// drop its first line before the next append.
bool LogIsFull(int displayLines);

// text without everything up to and including its first line feed; text
// itself when it has none.
QString DropFirstLine(const QString& text);
