// What a writer notes of the batches of whole lines it has written: their
// number, and the last one (the last prime in a file, for a report).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text of lines' last line, without its LF or CR LF; "" for no lines.
// lines MUST end in a line feed unless empty.
std::string LastLineOf(const std::string& lines);

// The line feeds in lines, at memory speed.
uint64_t CountLines(const std::string& lines);
// The same for the size bytes at text.
uint64_t CountLines(const char* text, std::size_t size);
