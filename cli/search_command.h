// zentrovar-cli search: the search job of the Search page, its primes to a
// stream or a file, its final counts on the error stream.
#pragma once

#include <cstdio>

#include "cli/options.h"

// Runs one search with options. Primes go to out, one per line ending in
// "\n" (OUTPUT_DISPLAY), or to the options' file, one per line ending in
// "\r\n" as the window writes it (OUTPUT_FILE_NEW, OUTPUT_FILE_APPEND), or
// nowhere (OUTPUT_NONE). At the end err gets the counts, the elapsed time
// and the abort or overflow line. Returns an ExitStatus.
int RunSearchCommand(const SearchOptions& options, std::FILE* out, std::FILE* err);
