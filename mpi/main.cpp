// zentrovar-mpi: zentrovar-cli's search and benchmark across the ranks of an
// MPI job (mpirun -n R zentrovar-mpi search|bench [options]).
#include <mpi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"
#include "console/console_output.h"
#include "console/exit_status.h"
#include "console/search_kernel.h"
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
  // What the command line has and the cluster does not (yet) do: the
  // queries and the stress test, the search's report and progress forms,
  // the choice of kernels, and the benchmark's CSV, baseline and sweep
  // (--plot goes only with --sweep-threads).
  const bool query = line.command == CLI_ISPRIME || line.command == CLI_NEXT ||
                     line.command == CLI_PREV || line.command == CLI_STRESS;
  if (error.empty() && query) {
    error = "zentrovar-mpi では使えないコマンドです (zentrovar-cli を使ってください)";
    about = args[0];
  } else if (error.empty() && line.command == CLI_SEARCH &&
             (!line.search.reportFile.empty() || line.search.progress != PROGRESS_AUTO)) {
    error = "zentrovar-mpi では指定できません";
    about = line.search.reportFile.empty() ? "--progress" : "--report";
  } else if (error.empty() && ((line.command == CLI_SEARCH && line.search.kernel >= 0) ||
                                (line.command == CLI_BENCH && line.bench.kernel >= 0))) {
    // Each rank would check its own processor, and a rank without the family
    // would leave the others waiting.
    error = "zentrovar-mpi では指定できません";
    about = "--kernel";
  } else if (error.empty() && line.command == CLI_BENCH && line.bench.csv) {
    error = "zentrovar-mpi では指定できません";
    about = "--csv";
  } else if (error.empty() && line.command == CLI_BENCH &&
             (!line.bench.compareFile.empty() || !line.bench.sweepThreads.empty() ||
              line.bench.warmup != 0)) {
    error = "zentrovar-mpi のベンチマークでは指定できません";
    about = !line.bench.compareFile.empty()    ? "--compare"
            : !line.bench.sweepThreads.empty() ? "--sweep-threads"
                                               : "--warmup";
  }
  if (!error.empty()) {
    if (rank == 0) {
      WriteAndFlush(stderr, "zentrovar-mpi: " + (about.empty() ? "" : about + ": ") + error +
                                "\n" + ClusterUsageHint());
    }
    return EXIT_STATUS_BAD_INPUT;
  }
  if (rank == 0 && (line.command == CLI_SEARCH || line.command == CLI_BENCH)) {
    const std::string warning = KernelEnvironmentWarning(std::getenv("ZENTROVAR_KERNEL"));
    if (!warning.empty()) WriteAndFlush(stderr, "zentrovar-mpi: 警告: " + warning + "\n");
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
    case CLI_ISPRIME:
    case CLI_NEXT:
    case CLI_PREV:
    case CLI_STRESS:
      break;  // refused above
  }
  return EXIT_STATUS_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  // A rank waits in MPI for its part's turn while its own threads search:
  // waiting, it gives the processor away instead of spinning on it (Open
  // MPI's setting; one the user gives stays).
  setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  InstallStopSignals();
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  const int status = Dispatch(std::vector<std::string>(argv + 1, argv + argc), rank);
  MPI_Finalize();
  return status;
}
