// zentrovar-mpi: zentrovar-cli's search and benchmark across the ranks of an
// MPI job (mpirun -n R zentrovar-mpi search|bench [options]).
#include <mpi.h>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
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
#include "mpi/flow/cluster_protocol.h"
#include "mpi/stop_signal.h"

namespace {

// The longest --rank-timeout, in seconds (some eleven days).
constexpr long MOST_RANK_TIMEOUT = 1000000;

// Takes the cluster's own option, --rank-timeout SECONDS (or =SECONDS), out
// of args: *seconds, or an error for *error (about --rank-timeout). The
// rest is the command line's.
bool TakeRankTimeout(std::vector<std::string>* args, int* seconds, bool* given,
                     std::string* error) {
  const std::string name = "--rank-timeout";
  for (std::size_t at = 0; at < args->size(); ++at) {
    const std::string& word = (*args)[at];
    if (word == "--") break;
    std::string value;
    std::size_t words = 1;
    if (word == name) {
      if (at + 1 >= args->size()) {
        *error = "値がありません";
        return false;
      }
      value = (*args)[at + 1];
      words = 2;
    } else if (word.compare(0, name.size() + 1, name + "=") == 0) {
      value = word.substr(name.size() + 1);
    } else {
      continue;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || errno != 0 ||
        parsed > MOST_RANK_TIMEOUT) {
      *error = "0 から " + std::to_string(MOST_RANK_TIMEOUT) + " までの秒数を指定してください";
      return false;
    }
    *seconds = static_cast<int>(parsed);
    *given = true;
    args->erase(args->begin() + static_cast<std::ptrdiff_t>(at),
                args->begin() + static_cast<std::ptrdiff_t>(at + words));
    --at;
  }
  return true;
}

// The command line, checked as zentrovar-cli checks it; only rank 0 speaks.
// *rankLost: the search ended without a rank it lost.
int Dispatch(std::vector<std::string> args, int rank, bool* rankLost) {
  int rankTimeout = DEFAULT_RANK_TIMEOUT_SECONDS;
  bool timeoutGiven = false;
  std::string timeoutError;
  const bool timeoutRead = TakeRankTimeout(&args, &rankTimeout, &timeoutGiven, &timeoutError);
  const CommandLine line = ParseCommandLine(args);
  std::string error = line.error;
  std::string about = line.errorOption;
  if (error.empty() && !timeoutRead) {
    error = timeoutError;
    about = "--rank-timeout";
  } else if (error.empty() && timeoutGiven && line.command != CLI_SEARCH) {
    error = "search でだけ指定できます";
    about = "--rank-timeout";
  }
  if (error.empty() && line.command == CLI_SEARCH && line.search.parts != 1) {
    error = "zentrovar-mpi ではランクごとに範囲を分けるため指定できません";
    about = "--part";
  }
  // What the command line has and the cluster does not (yet) do: the
  // queries and the stress test, the search's report and progress forms,
  // the choice of kernels, and the benchmark's CSV, baseline and sweep
  // (--plot goes only with --sweep-threads).
  const bool query = line.command == CLI_ISPRIME || line.command == CLI_NEXT ||
                     line.command == CLI_PREV || line.command == CLI_STRESS ||
                     line.command == CLI_NTH;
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
      return RunClusterSearch(line.search, rankTimeout, rankLost);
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
    case CLI_NTH:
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
  // A rank that is lost fails the calls to it, which the search reports,
  // instead of ending every rank on the spot.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  bool rankLost = false;
  const int status = Dispatch(std::vector<std::string>(argv + 1, argv + argc), rank, &rankLost);
  if (rankLost) {
    // MPI_Finalize would wait for the lost rank: the job ends here, and
    // mpirun ends the ranks still there when it sees this one gone.
    std::fflush(nullptr);
    _exit(status);
  }
  MPI_Finalize();
  return status;
}
