// How many processors the program may use: what GetSystemInfo's processor
// count stands for on the pages and the command line.
#pragma once

#include <cstdint>

// The CPUs the calling thread may run on (its affinity mask, which a thread
// inherits from the one that created it: taskset, a batch system's cgroup
// or an MPI launcher's binding narrow it), at least 1. Falls back to the
// processors online when the mask cannot be read.
uint32_t AvailableProcessorCount();
