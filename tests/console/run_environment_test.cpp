// What a benchmark result says about its machine and build: the feature
// filter over the kernel's words and the UTC time text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_environment.h"

namespace {

TEST(RunEnvironmentTest, IsaFeaturesAreTheRelevantOnesInAFixedOrder) {
  struct Case {
    const char* words;
    std::vector<std::string> expected;
  } const cases[] = {
      // x86: the kernel's order is not ours; abm stands for lzcnt.
      {"fpu avx2 adx sse2 bmi2 abm bmi1 popcnt sse4_2 sha_ni avx512f avx",
       {"sse2", "sse4_2", "popcnt", "lzcnt", "bmi1", "bmi2", "adx", "avx", "avx2", "avx512f"}},
      // Whole words only: "avx512fp16" is not avx512f, "sse4a" not sse4_1.
      {"avx512fp16 sse4a ssse3", {}},
      // ARM's Features line.
      {"fp asimd evtstrm aes pmull sha1 sha2 crc32 sve", {"asimd", "sve"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelevantIsaFeatures(c.words), c.expected) << c.words;
  }
}

TEST(RunEnvironmentTest, UtcTimeText) {
  EXPECT_EQ(FormatUtcTime(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatUtcTime(951782400), "2000-02-29T00:00:00Z");  // a leap day
  EXPECT_EQ(FormatUtcTime(4102444799), "2099-12-31T23:59:59Z");
}

TEST(RunEnvironmentTest, ThisMachineAndBuild) {
  const MachineDescription machine = DescribeMachine();
  EXPECT_FALSE(machine.cpuModel.empty());
  EXPECT_GE(machine.logicalProcessors, 1u);
  EXPECT_EQ(machine.kernel.rfind("Linux ", 0), 0u) << machine.kernel;
  EXPECT_GT(machine.memoryBytes, 1u << 20);
  const BuildDescription build = DescribeBuild();
  EXPECT_EQ(build.version, ZENTROVAR_TEST_VERSION);
  EXPECT_FALSE(build.revision.empty());
  EXPECT_FALSE(build.compiler.empty());
}

}  // namespace
