// The measuring programs' command lines: --help prints the usage and ends,
// and an argument they do not know ends them with the usage and status 2,
// before anything is measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/child_process.h"

namespace {

TEST(BenchToolsTest, HelpAndUnknownArgumentsMeasureNothing) {
#if defined(ZENTROVAR_BENCH_PATH) && defined(ZENTROVAR_ENGINE_RATE_PATH)
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    bool usageOnStdout;
  } const cases[] = {
      {ZENTROVAR_ENGINE_RATE_PATH, {"--help"}, 0, true},
      {ZENTROVAR_ENGINE_RATE_PATH, {"-h"}, 0, true},
      {ZENTROVAR_ENGINE_RATE_PATH, {"--bogus"}, 2, false},
      {ZENTROVAR_ENGINE_RATE_PATH, {"--fast", "--bits"}, 2, false},
      {ZENTROVAR_ENGINE_RATE_PATH, {"--threads", "0"}, 2, false},
      {ZENTROVAR_BENCH_PATH, {"--help"}, 0, true},
      {ZENTROVAR_BENCH_PATH, {"--bogus"}, 2, false},
      {ZENTROVAR_BENCH_PATH, {"--seconds", "2"}, 2, false},
      {ZENTROVAR_BENCH_PATH, {"--kernel=avx2"}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
    ChildProcess child(c.program, c.args);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Finish(), c.status);
    if (c.usageOnStdout) {
      EXPECT_EQ(child.Stdout().rfind("usage: ", 0), 0u) << child.Stdout();
      EXPECT_EQ(child.Stderr(), "");
    } else {
      // What was wrong, then the usage; nothing measured on stdout.
      EXPECT_EQ(child.Stderr().rfind("zentrovar-", 0), 0u) << child.Stderr();
      EXPECT_NE(child.Stderr().find("\nusage: "), std::string::npos) << child.Stderr();
      EXPECT_EQ(child.Stdout(), "");
    }
  }
#else
  GTEST_SKIP() << "the measuring programs are not built";
#endif
}

}  // namespace
