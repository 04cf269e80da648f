// The machine block's readers on trees of our own: SMT siblings counted as
// one core, offline processors left out, caches, frequencies and the
// operating system's name, and /proc/cpuinfo where sysfs says nothing.
#include <gtest/gtest.h>

#include <string>

#include "console/machine_topology.h"
#include "tests/common/scratch_files.h"

namespace {

// Builds small sysfs, proc and os-release trees in scratch folders and passes each folder to the
// readers as their root, so the expected values do not depend on the machine that runs the tests.
// One tree answers from sysfs, one has only the online list, proc/cpuinfo and an os-release, and
// an empty one shows the values that stand for unknown.
const char* const CPU = "sys/devices/system/cpu/";

TEST(MachineTopologyTest, SysfsTree) {
  const ScratchFolder root("zentrovar-root");
  ASSERT_FALSE(root.Path().empty());
  root.Write(std::string(CPU) + "online", "0-3\n");
  // cpu1 is cpu0's sibling; cpu3 sits in a second package; cpu4 is offline.
  const int topology[][2] = {{0, 0}, {0, 0}, {0, 1}, {1, 0}, {1, 5}};
  for (int cpu = 0; cpu < 5; ++cpu) {
    const std::string dir = std::string(CPU) + "cpu" + std::to_string(cpu) + "/topology/";
    root.Write(dir + "physical_package_id", std::to_string(topology[cpu][0]) + "\n");
    root.Write(dir + "core_id", std::to_string(topology[cpu][1]) + "\n");
  }
  const std::string cache = std::string(CPU) + "cpu0/cache/";
  root.Write(cache + "index0/level", "1\n");
  root.Write(cache + "index0/type", "Data\n");
  root.Write(cache + "index0/size", "48K\n");
  root.Write(cache + "index0/shared_cpu_list", "0-1\n");
  root.Write(cache + "index1/level", "3\n");
  root.Write(cache + "index1/type", "Unified\n");
  root.Write(cache + "index1/size", "32M\n");
  // A range and a single number mixed: 0-2 gives three processors and 3 one more, so four share
  // this cache.
  root.Write(cache + "index1/shared_cpu_list", "0-2,3\n");
  // cpufreq files hold kHz: 2100000 is 2100 MHz.
  root.Write(std::string(CPU) + "cpu0/cpufreq/base_frequency", "2100000\n");
  // cpu2 has no file and must not count as 0, which would pull the mean down to 2250; the offline
  // cpu4 would push it up to 4725.
  const char* const current[] = {"3000000", "3500000", nullptr, "2500000", "9900000"};
  for (int cpu = 0; cpu < 5; ++cpu) {
    if (current[cpu] == nullptr) continue;
    root.Write(std::string(CPU) + "cpu" + std::to_string(cpu) + "/cpufreq/scaling_cur_freq",
               std::string(current[cpu]) + "\n");
  }
  root.Write("etc/os-release", "NAME=Test\nPRETTY_NAME=\"Test OS 1 (tree)\"\nID=test\n");

  // A core is a pair of package and core id, since ids repeat between packages: (0,0), (0,1) and
  // (1,0) make 3, where the ids alone would give 2.
  EXPECT_EQ(PhysicalCoreCount(root.Path()), 3u);
  const std::vector<CacheDescription> caches = ProcessorCaches(root.Path());
  ASSERT_EQ(caches.size(), 2u);
  EXPECT_EQ(caches[0].level, 1u);
  EXPECT_EQ(caches[0].type, "data");
  EXPECT_EQ(caches[0].sizeBytes, 48u * 1024);
  EXPECT_EQ(caches[0].sharedBy, 2u);
  EXPECT_EQ(caches[1].type, "unified");
  EXPECT_EQ(caches[1].sizeBytes, 32u * 1024 * 1024);
  EXPECT_EQ(caches[1].sharedBy, 4u);
  EXPECT_DOUBLE_EQ(BaseFrequencyMhz(root.Path()), 2100);
  // The online processors that say: (3000 + 3500 + 2500) / 3.
  EXPECT_DOUBLE_EQ(CurrentFrequencyMhz(root.Path()), 3000);
  EXPECT_EQ(OperatingSystemName(root.Path()), "Test OS 1 (tree)");
}

TEST(MachineTopologyTest, CpuInfoWhereSysfsSaysNothingAndUnknownsStayUnknown) {
  const ScratchFolder root("zentrovar-root");
  ASSERT_FALSE(root.Path().empty());
  root.Write(std::string(CPU) + "online", "0-2\n");
  root.Write("proc/cpuinfo",
             "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\ncpu MHz\t\t: 1000.5\n\n"
             "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\ncpu MHz\t\t: 2000.5\n\n"
             "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\ncpu MHz\t\t: 3000.5\n");
  // The second place for the file, with a value that has no quotes to strip.
  root.Write("usr/lib/os-release", "PRETTY_NAME=Plain\n");
  // Processors 0 and 1 share the pair (0,0) and processor 2 has (0,1), so two cores.
  EXPECT_EQ(PhysicalCoreCount(root.Path()), 2u);
  EXPECT_DOUBLE_EQ(CurrentFrequencyMhz(root.Path()), 2000.5);
  // The cpu MHz lines are current speeds and must not pass for a base frequency.
  EXPECT_EQ(BaseFrequencyMhz(root.Path()), 0);
  EXPECT_TRUE(ProcessorCaches(root.Path()).empty());
  EXPECT_EQ(OperatingSystemName(root.Path()), "Plain");

  // Here even the online list is absent; the readers still return, with 0 or "unknown".
  const ScratchFolder empty("zentrovar-root");
  EXPECT_EQ(PhysicalCoreCount(empty.Path()), 0u);
  EXPECT_EQ(CurrentFrequencyMhz(empty.Path()), 0);
  EXPECT_EQ(OperatingSystemName(empty.Path()), "unknown");
}

}  // namespace
