// The batch Montgomery family (words/batch/): eight candidates at once, on
// the IFMA kernels and on their emulation, beside one number at a time on
// today's Montgomery words and on GMP.
#pragma once

#include <vector>

// Prints one table: for every size the exponentiation, the strong test to
// base 2 and the strong test to random bases, in microseconds per lane (per
// number for the scalar columns), each the median of reps repetitions.
void PrintBatchFigures(const std::vector<int>& bitsList, int reps);
