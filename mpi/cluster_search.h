// mpirun -n R zentrovar-mpi search ...: rank r searches part r + 1 of R of
// the range; rank 0 writes the merged, ascending output and the report.
#pragma once

#include "console/search_options.h"

// Runs this rank's side; every rank of MPI_COMM_WORLD calls it with the same
// options and rank timeout (seconds, 0: none). Returns the rank's
// ExitStatus. *rankLost: rank 0 took a rank as lost and ended the job
// without it (its file holds whole lines, the message named the rank and
// its host): the process must end without MPI_Finalize, which would wait
// for the lost rank for ever.
int RunClusterSearch(const SearchOptions& options, int rankTimeoutSeconds, bool* rankLost);
