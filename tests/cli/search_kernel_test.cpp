// --kernel on the search command: on every kernel family this machine runs,
// a search at 1024 bits (above the exact bound: the batch families test its
// survivors eight at a time) gives GMP's primes, its report names the
// family, and the family in force before the command is back after it; and
// none prints a composite built to fool the rounds.
#include <gtest/gtest.h>

#include <string>

#include "cli/options.h"
#include "cli/prime_query_command.h"
#include "cli/search_command.h"
#include "console/search_kernel.h"
#include "console/exit_status.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/prime_oracle.h"
#include "tests/common/kernel_families.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace {

TEST(SearchKernelTest, EveryFamilyFindsGmpsPrimesAndTheReportNamesIt) {
  const std::string start = PowerOfTwoPlus(1023, 5001);
  const std::string expected = OraclePrimes(start, "", 2000, 1, "\n");
  const ScratchFile reportFile("zentrovar-kernel");
  const std::string& name = reportFile.Path();
  ASSERT_FALSE(name.empty());
  const MwKernelFamily before = mw_mont_kernel_family();
  for (const MwKernelFamily family : zv_test::AvailableKernelFamilies()) {
    const std::string kernel = mw_kernel_family_name(family);
    SCOPED_TRACE(kernel);
    const CommandLine line =
        ParseCommandLine({"search", "--start", start, "--count=2000", "--threads=3",
                          "--kernel=" + kernel, "--report", name});
    ASSERT_EQ(line.error, "");
    CapturedStream out, err;
    ASSERT_EQ(RunSearchCommand(line.search, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
    EXPECT_EQ(out.Text(), expected);
    JsonValue report;
    ASSERT_TRUE(ReadJson(ReadWholeFile(name), &report));
    EXPECT_EQ(report["kernel_family"].text, kernel);
    EXPECT_EQ(report["machine"]["search_kernels"].text, kernel);
    EXPECT_EQ(mw_mont_kernel_family(), before);
  }
}

// 4211448887329 x 8422897774657, of the form p(2p - 1) and above the exact
// bound: the generator's bases for the low accuracy's rounds are strong
// liars for it, and base 2 is one too. The strong Lucas test keeps it out of
// a search and of prev on every family, at any thread count.
TEST(SearchKernelTest, NoFamilyPrintsTheCompositeThatFoolsTheLowAccuracysBases) {
  const std::string composite = "35472603461165132824621153";
  const std::string start = "35472603461165132824620647";
  const std::string expected = OraclePrimes(start, "", 365, 1, "\n");
  ASSERT_EQ(expected.find(composite), std::string::npos);
  const MwKernelFamily before = mw_mont_kernel_family();
  for (const MwKernelFamily family : zv_test::AvailableKernelFamilies()) {
    const std::string kernel = mw_kernel_family_name(family);
    for (const char* threads : {"--threads=1", "--threads=3"}) {
      SCOPED_TRACE(kernel + " " + threads);
      const CommandLine line = ParseCommandLine({"search", "--start", start, "--count=365",
                                                 "--accuracy=low", threads, "--kernel=" + kernel});
      ASSERT_EQ(line.error, "");
      CapturedStream out, err;
      ASSERT_EQ(RunSearchCommand(line.search, out.File(), err.File()), EXIT_STATUS_OK)
          << err.Text();
      EXPECT_EQ(out.Text(), expected);
    }
    SCOPED_TRACE(kernel + " prev");
    const zv_test::FamilyScope scope(family);
    const CommandLine line =
        ParseCommandLine({"prev", "35472603461165132824621154", "--count=2", "--accuracy=low"});
    ASSERT_EQ(line.error, "");
    CapturedStream out, err;
    ASSERT_EQ(RunNeighbourCommand(line.query, false, out.File(), err.File()), EXIT_STATUS_OK);
    const std::string first = OraclePreviousPrime(DecimalPlus(composite, 1));
    EXPECT_EQ(out.Text(), first + "\n" + OraclePreviousPrime(first) + "\n");
  }
  EXPECT_EQ(mw_mont_kernel_family(), before);
}

// ZENTROVAR_KERNEL falls back to the fastest family when it names none that
// runs here; the front ends then say so (a bad --kernel is refused).
TEST(SearchKernelTest, AnUnknownOrUnavailableEnvironmentFamilyIsSaid) {
  const std::string fastest = mw_kernel_family_name(mw_kernel_family_fastest());
  struct Case {
    const char* value;
    std::string warning;  // "" for none
  } const cases[] = {
      {nullptr, ""},
      {"", ""},
      {"bogus", "ZENTROVAR_KERNEL=bogus はカーネル系列の名前ではありません (portable, x86, adx, ifma, "
                "ifma-emulated)。" + fastest + " を使います"},
      {"\x1b[2J", "ZENTROVAR_KERNEL=\\x1B[2J はカーネル系列の名前ではありません"},
      {"portable", ""},
      {"ifma-emulated", ""},
  };
  for (const Case& c : cases) {
    const std::string warning = KernelEnvironmentWarning(c.value);
    EXPECT_EQ(warning.substr(0, c.warning.size()), c.warning) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(warning.empty(), c.warning.empty()) << warning;
  }
  for (const char* name : {"x86", "adx", "ifma"}) {
    MwKernelFamily family;
    ASSERT_TRUE(mw_kernel_family_from_name(name, &family));
    const std::string warning = KernelEnvironmentWarning(name);
    if (mw_kernel_family_available(family)) {
      EXPECT_EQ(warning, "") << name;
    } else {
      EXPECT_EQ(warning, std::string("ZENTROVAR_KERNEL=") + name + " はこのプロセッサーでは使えません。" +
                             fastest + " を使います");
    }
  }
}

}  // namespace
