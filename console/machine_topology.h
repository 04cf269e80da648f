// What the system tells about the machine beyond the processor's model:
// host, operating system, cores, the processors this process may use,
// clock frequencies and caches. Each reader takes the root of the file
// system it reads ("" on a real system), so that a test can hand it a tree
// of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CacheDescription {
  uint32_t level = 0;
  std::string type;        // "data", "instruction" or "unified"
  uint64_t sizeBytes = 0;
  uint32_t sharedBy = 0;   // logical processors that share it; 0 when unknown
};

// The values of the "name : value" lines of proc/cpuinfo for name, in order.
std::vector<std::string> CpuInfoValues(const std::string& root, const std::string& name);

// PRETTY_NAME of etc/os-release (or usr/lib/os-release); "unknown".
std::string OperatingSystemName(const std::string& root);

// Distinct (package, core) pairs of the online processors; 0 when the
// system does not say.
uint32_t PhysicalCoreCount(const std::string& root);

// The caches of the first processor, in the system's order.
std::vector<CacheDescription> ProcessorCaches(const std::string& root);

// In MHz, 0 when the system does not say: the base (nominal) frequency, and
// the current one averaged over the processors.
double BaseFrequencyMhz(const std::string& root);
double CurrentFrequencyMhz(const std::string& root);

// The machine's host name; "unknown" when there is none.
std::string HostName();
