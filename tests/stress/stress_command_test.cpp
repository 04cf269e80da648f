// zentrovar-cli stress run as a child process: a clean run on every CPU of
// the affinity, an injected error on each workload, --stop-on-error, an
// interrupt, and the command lines it refuses.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "stress/stress_options.h"
#include "stress/stress_unit.h"
#include "tests/cli/child_process.h"
#include "tests/common/scratch_files.h"

namespace {

using nlohmann::json;

// A bound for any run here: far above what it takes, so that only a hang
// meets it.
constexpr std::chrono::seconds kBound{120};

// Every test gets its own fixture object, hence its own scratch folder for log and chart. The
// injection variable is set in this process for the child to inherit, so it is cleared both before
// and after each test; otherwise one left over from an earlier test or from the caller's shell
// would put an error into a clean run.
class StressCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
    // folder to write to.
    ASSERT_FALSE(m_folder.Path().empty());
    unsetenv("ZENTROVAR_STRESS_INJECT");
  }
  void TearDown() override { unsetenv("ZENTROVAR_STRESS_INJECT"); }
  std::string Path(const std::string& name) const { return m_folder.Path(name); }

  // Runs the program to its end within the bound; its status.
  int Run(ChildProcess* child) {
    int status = -1;
    // ADD_FAILURE records the hang but does not return, so the child is still killed here and the
    // caller's own status assertion gets a value to compare.
    if (!child->FinishWithin(kBound, &status)) {
      ADD_FAILURE() << "the run outlived its bound";
      return child->Kill();
    }
    return status;
  }

  // Every line of the JSON log, each parsed (a malformed one fails).
  std::vector<json> Events(const std::string& path) {
    // A file that cannot be opened gives an empty vector and no failure of its own, so callers
    // check the size before they use front() or back().
    std::ifstream in(path);
    std::vector<json> events;
    std::string line;
    while (std::getline(in, line)) {
      // A malformed line, an empty one included, fails the test but is left out of the result, and
      // reading goes on with the next line. The message quotes at most 200 characters of it.
      try {
        events.push_back(json::parse(line));
      } catch (const json::exception& e) {
        ADD_FAILURE() << "not JSON: " << line.substr(0, 200) << ": " << e.what();
      }
    }
    return events;
  }

  const ScratchFolder m_folder{"zentrovar-stress"};
};

TEST_F(StressCommand, ACleanRunOnEveryCpuReportsNoError) {
  // The child inherits this process's affinity, and the command line has no --cpus, so the list
  // read here is what the run has to report.
  const std::vector<int> affinity = AffinityCpus();
  ChildProcess child({"stress", "--seconds", "1", "--json", Path("log.json"), "--plot",
                      Path("run.svg")});
  ASSERT_EQ(Run(&child), 0) << child.Stdout() << child.Stderr();
  EXPECT_NE(child.Stdout().find("エラーはありませんでした。"), std::string::npos);
  const std::vector<json> events = Events(Path("log.json"));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "start");
  EXPECT_EQ(events.front()["cpus"].get<std::vector<int>>(), affinity);
  const json& summary = events.back();
  ASSERT_EQ(summary["event"], "summary");
  EXPECT_EQ(summary["errors"], 0);
  EXPECT_EQ(summary["exit_status"], 0);
  EXPECT_EQ(summary["cpus"].get<std::vector<int>>(), affinity);
  // This one has to be fatal: the loop below indexes per_cpu, and reading past the end of a const
  // json array is undefined.
  ASSERT_EQ(summary["per_cpu"].size(), affinity.size());
  for (std::size_t i = 0; i < affinity.size(); ++i) {
    EXPECT_EQ(summary["per_cpu"][i]["cpu"], affinity[i]);
    EXPECT_GE(summary["per_cpu"][i]["units"].get<int>(), 1) << "CPU " << affinity[i];
    EXPECT_EQ(summary["per_cpu"][i]["errors"], 0);
  }
  // Zero units passes here, so a short run need not have reached each workload. ifma is left out
  // because it depends on the processor.
  for (const char* workload : {"words", "sieve", "bench"}) {
    EXPECT_GE(summary["workloads"][workload]["units"].get<int>(), 0) << workload;
  }
  int units = 0, telemetry = 0;
  for (const json& event : events) {
    if (event["event"] == "unit") ++units;
    if (event["event"] == "telemetry") ++telemetry;
    EXPECT_NE(event["event"], "error");
  }
  EXPECT_GE(units, static_cast<int>(affinity.size()));
  EXPECT_GE(telemetry, 2);
  // The closing tag shows that the chart was written through to its end, not merely that the file
  // was created.
  std::ifstream svg(Path("run.svg"));
  std::stringstream text;
  text << svg.rdbuf();
  EXPECT_NE(text.str().find("</svg>"), std::string::npos);
}

// StressCommand already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base. The parameter is the workload's
// number.
class InjectedError : public StressCommand, public ::testing::WithParamInterface<int> {};

TEST_P(InjectedError, IsReportedWithItsCpuAndStatus3) {
  if (GetParam() == STRESS_IFMA && !StressIfmaAvailable()) {
    GTEST_SKIP() << "no AVX-512 IFMA on this processor: the ifma workload is skipped there";
  }
  // One CPU, its first unit: the cheapest run that shows it.
  const int cpu = AffinityCpus().back();
  const std::string cpus = std::to_string(cpu);
  // With no ":unit" after the CPU, the injection takes unit 1, the first, so the run can stop
  // after a single unit.
  setenv("ZENTROVAR_STRESS_INJECT", cpus.c_str(), 1);
  const char* workload = StressWorkloadName(GetParam());
  // The 600 seconds lie far above kBound's 120, so a run that ignored --stop-on-error would be
  // killed in Run and fail there instead of ending by itself.
  ChildProcess child({"stress", "--cpus", cpus, "--workload", workload, "--seconds", "600",
                      "--stop-on-error", "--json", Path("log.json")});
  ASSERT_EQ(Run(&child), 3) << child.Stdout() << child.Stderr();
  const std::string line =
      "エラー: CPU " + std::to_string(cpu) + "、負荷 " + workload + "、単位 ";
  EXPECT_NE(child.Stdout().find(line), std::string::npos) << child.Stdout();
  const std::vector<json> events = Events(Path("log.json"));
  ASSERT_FALSE(events.empty());
  int errors = 0, unitsOfCpu = 0;
  for (const json& event : events) {
    if (event["event"] == "error") {
      ++errors;
      EXPECT_EQ(event["cpu"], cpu);
      EXPECT_EQ(event["workload"], workload);
      EXPECT_TRUE(event["injected"].get<bool>());
      // The flip changes a word of the result stream, not the count of primes, so the counts still
      // agree and the checksum alone gives the error away.
      EXPECT_EQ(event["expected"]["primes"], event["found"]["primes"]);
      EXPECT_NE(event["expected"]["checksum"], event["found"]["checksum"]);
    }
    // A failed unit is logged as "error" in place of "unit". Both kinds are counted, so the total
    // of 1 checked below also fails if one unit writes both events or if a further unit follows.
    if ((event["event"] == "unit" || event["event"] == "error") && event["cpu"] == cpu) {
      ++unitsOfCpu;
    }
  }
  EXPECT_EQ(errors, 1);
  // --stop-on-error: the run ended at the error, long before its 600 s,
  // and the CPU did nothing after it.
  const json& summary = events.back();
  ASSERT_EQ(summary["event"], "summary");
  EXPECT_EQ(summary["errors"], 1);
  EXPECT_TRUE(summary["stopped_on_error"].get<bool>());
  EXPECT_EQ(summary["exit_status"], 3);
  EXPECT_LT(summary["elapsed_seconds"].get<double>(), 600);
  EXPECT_EQ(unitsOfCpu, 1);
}

INSTANTIATE_TEST_SUITE_P(Workloads, InjectedError,
                         ::testing::Values(STRESS_IFMA, STRESS_WORDS, STRESS_SIEVE, STRESS_BENCH),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The workload's name becomes part of the test's name, where googletest
                           // takes only letters, digits and underscores.
                           return std::string(StressWorkloadName(info.param));
                         });

TEST_F(StressCommand, TheInjectionTakesTheUnitItNames) {
  const int cpu = AffinityCpus().front();
  // The number after the colon counts this CPU's units from 1. With ":3" the first two units pass
  // and the third fails, and --stop-on-error then ends the log's verdicts at true, true, false.
  setenv("ZENTROVAR_STRESS_INJECT", (std::to_string(cpu) + ":3").c_str(), 1);
  const char* workload = StressIfmaAvailable() ? "ifma" : "words";
  ChildProcess child({"stress", "--cpus", std::to_string(cpu), "--workload", workload,
                      "--seconds", "600", "--stop-on-error", "--json", Path("log.json")});
  ASSERT_EQ(Run(&child), 3) << child.Stdout() << child.Stderr();
  std::vector<bool> verdicts;
  for (const json& event : Events(Path("log.json"))) {
    if (event["event"] == "unit" || event["event"] == "error") verdicts.push_back(event["ok"]);
  }
  EXPECT_EQ(verdicts, (std::vector<bool>{true, true, false}));
}

TEST_F(StressCommand, WithoutStopOnErrorTheRunGoesOnToItsEnd) {
  const int cpu = AffinityCpus().front();
  setenv("ZENTROVAR_STRESS_INJECT", std::to_string(cpu).c_str(), 1);
  const char* workload = StressIfmaAvailable() ? "ifma" : "words";
  ChildProcess child({"stress", "--cpus", std::to_string(cpu), "--workload", workload,
                      "--seconds", "1", "--json", Path("log.json")});
  ASSERT_EQ(Run(&child), 3) << child.Stdout() << child.Stderr();
  // The line gives the number of errors and the CPUs they came from. It must say 1 although the
  // run went on, so the injection strikes a single unit and not each one after it.
  EXPECT_NE(child.Stdout().find("エラー: 1 件 (CPU " + std::to_string(cpu) + ")。"),
            std::string::npos)
      << child.Stdout();
  const std::vector<json> events = Events(Path("log.json"));
  ASSERT_FALSE(events.empty());
  EXPECT_FALSE(events.back()["stopped_on_error"].get<bool>());
  EXPECT_GE(events.back()["elapsed_seconds"].get<double>(), 1.0);  // its whole length
}

// Each pair is the signal to send and the exit status expected for it, 128 plus the signal's
// number: SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
class Interrupted : public StressCommand,
                    public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(Interrupted, GivesTheSummaryAndTheSignalsStatus) {
  // Without --seconds the run has no end of its own, so only the signal can finish it.
  ChildProcess child({"stress", "--json", Path("log.json")});
  // Waiting for this line makes sure the run is under way. A signal sent right after the start
  // could end the process before it is ready to answer with a summary.
  ASSERT_TRUE(child.WaitForStdoutLine("ストレステスト: "));
  child.Signal(GetParam().first);
  ASSERT_EQ(Run(&child), GetParam().second) << child.Stdout() << child.Stderr();
  EXPECT_NE(child.Stdout().find("概要: "), std::string::npos);
  EXPECT_NE(child.Stdout().find("中止しました。"), std::string::npos);
  const std::vector<json> events = Events(Path("log.json"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"], "summary");
  EXPECT_TRUE(events.back()["interrupted"].get<bool>());
  EXPECT_EQ(events.back()["signal"], GetParam().first);
  EXPECT_EQ(events.back()["exit_status"], GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(std::make_pair(SIGINT, 130),
                                           std::make_pair(SIGTERM, 143)));

TEST_F(StressCommand, RefusesWhatItCannotRun) {
  const std::vector<int> affinity = AffinityCpus();
  // One past the last entry is outside the affinity as long as the list ascends.
  const std::string outside = std::to_string(affinity.back() + 1);
  struct Case {
    std::vector<std::string> args;
    const char* inject;
    int status;
    const char* message;
  };
  // Status 2 stands for a bad option or injection value, status 1 for a log file that cannot be
  // created. The cases whose fault lies elsewhere pass one second, so a run accepted by mistake
  // still ends soon.
  const Case cases[] = {
      {{"--cpus", outside}, nullptr, 2, "--cpus: CPU "},
      {{"--seconds", "0"}, nullptr, 2, "--seconds: "},
      {{"--workload", "ifma,ifma"}, nullptr, 2, "--workload: "},
      {{"--seconds", "1"}, "x", 2, "ZENTROVAR_STRESS_INJECT: "},
      {{"--seconds", "1"}, "9999", 2, "ZENTROVAR_STRESS_INJECT: CPU 9999"},
      {{"--seconds", "1", "--json", "/nonexistent/dir/log.json"}, nullptr, 1, "--json: "},
  };
  for (const Case& c : cases) {
    if (c.inject) {
      setenv("ZENTROVAR_STRESS_INJECT", c.inject, 1);
    } else {
      // The variable outlives a loop pass, so a case without an injection has to remove the one
      // set by the case before it.
      unsetenv("ZENTROVAR_STRESS_INJECT");
    }
    std::vector<std::string> args = {"stress"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess child(args);
    EXPECT_EQ(Run(&child), c.status) << c.args[0];
    EXPECT_NE(child.Stderr().find(c.message), std::string::npos) << child.Stderr();
    // Nothing on stdout means the refusal came before the run printed its first line.
    EXPECT_EQ(child.Stdout(), "") << c.args[0];
  }
}

}  // namespace
