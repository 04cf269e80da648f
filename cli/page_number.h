// Numbers typed into an option read the way the window's number fields read
// their text, so that an option accepts exactly what the page accepts.
#pragma once

#include <cstdint>
#include <string>

// Reads at most the first 31 characters of text: leading blanks and tabs,
// then decimal digits as an unsigned 32-bit number that saturates at
// 4294967295, then nothing but blanks and tabs. Returns 1 and stores the
// number in *value; returns 0, leaving *value alone, when no digit was read
// (an empty text, a sign, any other character). "0" reads as 0.
int ParsePageNumber(const std::string& text, uint32_t* value);
