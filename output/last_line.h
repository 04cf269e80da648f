// The last line of a batch of whole lines: what a writer remembers of the
// batches it has written (the last prime in a file, for a report).
#pragma once

#include <string>

// The text of lines' last line, without its LF or CR LF; "" for no lines.
// lines MUST end in a line feed unless empty.
std::string LastLineOf(const std::string& lines);
