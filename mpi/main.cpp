// zentrovar-mpi: zentrovar-cli's search and benchmark across the ranks of an
// MPI job (mpirun -n R zentrovar-mpi search|bench [options]).
#include <mpi.h>

#include <string>
#include <vector>

#include "cli/console_output.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "mpi/cluster_bench.h"
#include "mpi/cluster_search.h"
#include "mpi/cluster_usage.h"
#include "mpi/stop_signal.h"

namespace {

// The command line, checked as zentrovar-cli checks it; only rank 0 speaks.
int Dispatch(const std::vector<std::string>& args, int rank) {
  const CommandLine line = ParseCommandLine(args);
  std::string error = line.error;
  std::string about = line.errorOption;
  if (error.empty() && line.command == CLI_SEARCH && line.search.parts != 1) {
    error = "zentrovar-mpi ではランクごとに範囲を分けるため指定できません";
    about = "--part";
  }
  // The cluster's benchmark has no baseline and no sweep (--plot goes only
  // with --sweep-threads).
  if (error.empty() && line.command == CLI_BENCH &&
      (!line.bench.compareFile.empty() || !line.bench.sweepThreads.empty())) {
    error = "zentrovar-mpi のベンチマークでは指定できません";
    about = line.bench.compareFile.empty() ? "--sweep-threads" : "--compare";
  }
  if (!error.empty()) {
    if (rank == 0) {
      WriteAndFlush(stderr, "zentrovar-mpi: " + (about.empty() ? "" : about + ": ") + error +
                                "\n" + ClusterUsageHint());
    }
    return EXIT_STATUS_BAD_INPUT;
  }
  switch (line.command) {
    case CLI_SEARCH:
      return RunClusterSearch(line.search);
    case CLI_BENCH:
      return RunClusterBench(line.bench);
    case CLI_HELP:
      if (rank == 0) WriteAndFlush(stdout, ClusterHelpText());
      return EXIT_STATUS_OK;
    case CLI_VERSION:
      if (rank == 0) WriteAndFlush(stdout, ClusterVersionText());
      return EXIT_STATUS_OK;
  }
  return EXIT_STATUS_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  InstallStopSignals();
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  const int status = Dispatch(std::vector<std::string>(argv + 1, argv + argc), rank);
  MPI_Finalize();
  return status;
}
