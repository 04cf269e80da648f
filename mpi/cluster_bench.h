// mpirun -n R zentrovar-mpi bench ...: every rank runs the benchmark at the
// same time, each test starting after a barrier; rank 0 prints each test's
// line per host and the sum, then the score per host and the cluster's.
#pragma once

#include "console/bench_options.h"

// Runs this rank's side; every rank calls it with the same options. Returns
// the rank's ExitStatus.
int RunClusterBench(const BenchOptions& options);
