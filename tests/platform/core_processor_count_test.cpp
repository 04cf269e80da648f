// The processors the program may use: the CPUs of its affinity mask.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/core/processor_count.h"

namespace {

TEST(ProcessorCountTest, IsTheCpusOfTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(AvailableProcessorCount(), static_cast<uint32_t>(CPU_COUNT(&original)));
  // One CPU of the mask: the last one allowed.
  int last = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &original)) last = cpu;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(last, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const uint32_t narrowed = AvailableProcessorCount();
  sched_setaffinity(0, sizeof original, &original);
  EXPECT_EQ(narrowed, 1u);
}

}  // namespace
