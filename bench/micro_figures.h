// The single operations of the candidate test, ours beside GMP's.
#pragma once

#include <vector>

// Prints one table: for every size, each bn_ operation and the GMP call
// doing the same job, with the median time per call and their ratio.
void PrintMicroFigures(const std::vector<int>& bitsList, int reps);
