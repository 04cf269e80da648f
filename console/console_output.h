// Text out to the console streams.
#pragma once

#include <cstdio>
#include <string>

// The window's lines end in "\r\n"; on a terminal, a pipe or a redirected
// stream each line ends in "\n". Other characters stay as they are.
std::string ToConsoleLines(const std::string& text);

// Writes text and flushes at once, so that a reader of a pipe sees each
// line when it is written. Returns false when the stream failed.
bool WriteAndFlush(std::FILE* stream, const std::string& text);
