// The single operations of the search's fast path (Montgomery arithmetic on
// 64-bit words, decimal text from words) beside GMP's.
#pragma once

#include <vector>

// Prints one table: for every size, each mw_ operation and the GMP calls
// doing the same job, with the median time per call and their ratio.
void PrintWordFigures(const std::vector<int>& bitsList, int reps);
