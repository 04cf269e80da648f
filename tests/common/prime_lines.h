// What the search's output must be however it ended: whole lines of numbers
// in ascending order from 2 on, with no prime missing up to the last one.
// Shared by the command line's tests and the window's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Checks text against that, each line ending in lineEnd. A composite among
// the lines is let pass (the random-base test may accept one); a part of a
// line, a number out of order or a prime left out is not. Sets *lines to the
// number of lines.
::testing::AssertionResult IsPrimeListPrefix(const std::string& text, const std::string& lineEnd,
                                             uint32_t* lines);

// What a write cut by SIGKILL may leave (the kernel ends a write between two
// pages when a fatal signal is pending): whole lines, then at most the
// beginning of the next line, some or all of its digits (and with CR LF
// lines perhaps its CR). Sets *whole to the whole lines; a tail that is not
// the beginning of the prime after the last whole line's fails.
::testing::AssertionResult SplitAtCutLine(const std::string& text, const std::string& lineEnd,
                                          std::string* whole);

// The value after "label" up to the line's end in a report: the number of
// "素数の数 : " for example; -1 when the report has no such line.
long long ReportValue(const std::string& report, const std::string& label);
