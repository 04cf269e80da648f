// mpirun -n R zentrovar-mpi search ...: rank r searches part r + 1 of R of
// the range; rank 0 writes the merged, ascending output and the report.
#pragma once

#include "console/search_options.h"

// Runs this rank's side; every rank of MPI_COMM_WORLD calls it with the same
// options. Returns the rank's ExitStatus.
int RunClusterSearch(const SearchOptions& options);
