// What the figures were measured on: processor, cores, compiler, flags, load.
#pragma once

#include <string>

// The "model name" of the first processor in /proc/cpuinfo, or "unknown".
std::string CpuModel();

// The three load averages of /proc/loadavg, or "unknown".
std::string LoadAverage();

// Prints the header block of a run.
void PrintMachineHeader(unsigned threads);
