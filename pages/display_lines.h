// Line counts of a multi-line box as the box displays them.
#pragma once

class QPlainTextEdit;

// The number of lines the box shows: a wrapped line counts once per display
// line, and an empty text, or the empty line after a final line break,
// counts as one line. Correct also while the box is hidden, before it was
// ever shown.
int DisplayLineCount(QPlainTextEdit* box);
