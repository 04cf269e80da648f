// What a benchmark result was measured on and with: the machine, the build
// of this program and the moment it started.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "console/machine_topology.h"

struct MachineDescription {
  std::string cpuModel;  // "unknown" when the system does not say
  uint32_t logicalProcessors = 0;
  // The instruction-set extensions present that wide multiplication and
  // vector code can use, in a fixed order (e.g. "bmi2", "adx", "avx2").
  std::vector<std::string> isaFeatures;
  std::string kernel;  // system name and release, e.g. "Linux 6.1.0-18-amd64"
  uint64_t memoryBytes = 0;
  std::string hostName;
  std::string operatingSystem;  // os-release's PRETTY_NAME, or "unknown"
  uint32_t physicalCores = 0;   // 0 when the system does not say
  uint32_t allowedProcessors = 0;  // the processors this process may run on
  double baseFrequencyMhz = 0;     // 0 when the system does not say
  double currentFrequencyMhz = 0;
  std::vector<CacheDescription> caches;
  std::string searchKernels;  // the search's kernel family in use
};

struct BuildDescription {
  std::string version;   // the product version, e.g. "1.0.0.0"
  std::string revision;  // git describe of the source tree, or "unknown"
  std::string compiler;
  std::string flags;
  std::string buildType;
};

MachineDescription DescribeMachine();
BuildDescription DescribeBuild();

// The processor's feature words as /proc/cpuinfo gives them ("flags" on x86,
// "Features" on ARM), filtered to the ones DescribeMachine reports.
std::vector<std::string> RelevantIsaFeatures(const std::string& featureWords);

// "2026-12-23T19:51:08Z".
std::string FormatUtcTime(std::time_t time);
