#include "platform/core/processor_count.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace {

// The mask's size in CPUs, doubled until the kernel's mask fits (machines
// with more CPUs than CPU_SETSIZE).
constexpr int MASK_CPUS_FIRST = 1024;
constexpr int MASK_CPUS_MAX = 1 << 20;

uint32_t OnlineProcessorCount() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1u : static_cast<uint32_t>(count);
}

}  // namespace

uint32_t AvailableProcessorCount() {
  for (int cpus = MASK_CPUS_FIRST; cpus <= MASK_CPUS_MAX; cpus *= 2) {
    cpu_set_t* mask = CPU_ALLOC(cpus);
    if (mask == nullptr) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, mask);
    const int result = sched_getaffinity(0, size, mask);
    const int error = errno;
    const int count = result == 0 ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (result == 0) return count > 0 ? static_cast<uint32_t>(count) : 1u;
    if (error != EINVAL) break;  // EINVAL: the kernel's mask is larger
  }
  return OnlineProcessorCount();
}
