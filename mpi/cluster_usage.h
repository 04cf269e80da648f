// The help and version texts of zentrovar-mpi.
#pragma once

#include <string>

std::string ClusterHelpText();
std::string ClusterVersionText();
std::string ClusterUsageHint();
