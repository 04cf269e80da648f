// The mpirun arguments of the cluster tests: ranks processes of
// zentrovar-mpi with args, on this machine only, or spread over test hosts.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/mpi/test_hosts.h"

// More ranks than cores are fine (--oversubscribe); as root, mpirun wants
// --allow-run-as-root; in a container the shared-memory single copy may lack
// the ptrace rights it needs, so it is off.
inline std::vector<std::string> MpirunLine(int ranks, const std::vector<std::string>& args) {
  std::vector<std::string> line = {"--oversubscribe", "--mca", "btl_vader_single_copy_mechanism",
                                   "none", "-n", std::to_string(ranks)};
  if (geteuid() == 0) line.insert(line.begin(), "--allow-run-as-root");
  line.push_back(ZENTROVAR_MPI_PATH);
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

// The whole command, its program first: on this machine (hosts null) or
// by node over hosts.
inline std::vector<std::string> ClusterCommand(const TestHosts* hosts, int ranks,
                                               const std::vector<std::string>& args) {
  if (hosts == nullptr) {
    std::vector<std::string> line = MpirunLine(ranks, args);
    line.insert(line.begin(), ZENTROVAR_MPIEXEC);
    return line;
  }
  std::vector<std::string> program = {ZENTROVAR_MPI_PATH};
  program.insert(program.end(), args.begin(), args.end());
  return hosts->MpirunCommand(ranks, program);
}
