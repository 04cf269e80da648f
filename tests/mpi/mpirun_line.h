// The mpirun arguments of the cluster tests: ranks processes of
// zentrovar-mpi with args, on this machine only.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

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
