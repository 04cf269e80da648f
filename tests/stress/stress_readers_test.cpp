// The stress command's readers: its lists and the injection's value, its
// options on the command line, the telemetry of a sysfs tree, and the chart.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "stress/stress_command.h"
#include "stress/stress_options.h"
#include "stress/stress_plot.h"
#include "stress/stress_telemetry.h"
#include "tests/common/scratch_files.h"

namespace {

// Accepted lists come back in ascending order whatever order they were typed in, so "3,1,2" gives
// 1, 2, 3. A CPU named twice is refused even when a range hides the repeat, as in "0-2,2", and
// 1023 is the highest number taken.
TEST(StressLists, CpuListsReadAndFormat) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> cpus;
  };
  const Case cases[] = {
      {"0", true, {0}},
      {"3,1,2", true, {1, 2, 3}},
      {"0-3,8,10-11", true, {0, 1, 2, 3, 8, 10, 11}},
      {"1023", true, {1023}},
      {"1024", false, {}},
      {"3-1", false, {}},
      {"1,1", false, {}},
      {"0-2,2", false, {}},
      {"", false, {}},
      {"1,", false, {}},
      {"-1", false, {}},
      {"a", false, {}},
  };
  for (const Case& c : cases) {
    // Both are new for each case, so a message left by an earlier refusal cannot satisfy the check
    // that this one explains itself.
    std::vector<int> cpus;
    std::string error;
    EXPECT_EQ(ParseCpuList(c.text, &cpus, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(cpus, c.cpus) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
  // Neighbours are joined into a range even when there are just two of them: 10 and 11 become
  // "10-11", while 8 stands alone.
  EXPECT_EQ(FormatCpuList({0, 1, 2, 3, 8, 10, 11}), "0-3,8,10-11");
}

TEST(StressLists, WorkloadsAndTheInjection) {
  std::vector<int> workloads;
  std::string error;
  EXPECT_TRUE(ParseWorkloadList("sieve,ifma", &workloads, &error));
  // Unlike CPU lists, workloads keep the order in which they were given.
  EXPECT_EQ(workloads, (std::vector<int>{STRESS_SIEVE, STRESS_IFMA}));
  for (const char* bad : {"", "sieve,sieve", "gpu", "words,"}) {
    EXPECT_FALSE(ParseWorkloadList(bad, &workloads, &error)) << bad;
  }
  // The starting values differ from the results expected below, so the 1 read after "3" proves
  // that the parser itself wrote the default unit.
  int cpu = -1;
  uint64_t unit = 0;
  EXPECT_TRUE(ParseStressInject("3", &cpu, &unit));
  EXPECT_EQ(cpu, 3);
  EXPECT_EQ(unit, 1u);
  EXPECT_TRUE(ParseStressInject("12:40", &cpu, &unit));
  EXPECT_EQ(cpu, 12);
  EXPECT_EQ(unit, 40u);
  // "3:0" is refused because units count from 1; "3:" is refused too, so the default applies only
  // when the colon is missing as well.
  for (const char* bad : {"", "x", "3:", "3:0", ":2", "-1", "3:2:1"}) {
    EXPECT_FALSE(ParseStressInject(bad, &cpu, &unit)) << bad;
  }
}

// The line starts at the subcommand, with no program name before it.
CommandLine Parse(const std::vector<std::string>& args) {
  std::vector<std::string> line = {"stress"};
  line.insert(line.end(), args.begin(), args.end());
  return ParseCommandLine(line);
}

TEST(StressCommandLine, ReadsEveryOption) {
  // Both spellings, "--name=value" and "--name value", are mixed on purpose. Minutes are stored as
  // seconds, so 2 becomes 120, and the workloads stay in the order typed.
  const CommandLine line =
      Parse({"--minutes=2", "--cpus", "0-1", "--mode", "cycle", "--per-cpu=5", "--workload",
             "bench,words", "--json", "log.json", "--plot=p.svg", "--stop-on-error"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.command, CLI_STRESS);
  EXPECT_EQ(line.stress.seconds, 120u);
  EXPECT_EQ(line.stress.cpus, (std::vector<int>{0, 1}));
  EXPECT_EQ(line.stress.mode, STRESS_MODE_CYCLE);
  EXPECT_EQ(line.stress.perCpuSeconds, 5u);
  EXPECT_EQ(line.stress.workloads, (std::vector<int>{STRESS_BENCH, STRESS_WORDS}));
  EXPECT_EQ(line.stress.jsonFile, "log.json");
  EXPECT_EQ(line.stress.plotFile, "p.svg");
  EXPECT_TRUE(line.stress.stopOnError);
  const CommandLine defaults = Parse({});
  ASSERT_EQ(defaults.error, "");
  EXPECT_EQ(defaults.stress.seconds, 0u);  // until interrupted
  EXPECT_TRUE(defaults.stress.cpus.empty());
  EXPECT_EQ(defaults.stress.mode, STRESS_MODE_ALL);
}

TEST(StressCommandLine, RefusesBadOptionsWithTheirName) {
  struct Case {
    std::vector<std::string> args;
    const char* option;  // the option the message names; "" for the line
  };
  // An option is named when its own value is at fault, or when it lacks the mode it needs, as
  // --per-cpu does without "--mode cycle". A clash of two options, a missing value, a value given
  // to a flag and an unknown word or option leave the name empty.
  const Case cases[] = {
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "604801"}, "--seconds"},
      {{"--minutes", "x"}, "--minutes"},
      {{"--seconds", "5", "--minutes", "1"}, ""},
      {{"--cpus", "2-1"}, "--cpus"},
      {{"--workload", "disk"}, "--workload"},
      {{"--mode", "some"}, "--mode"},
      {{"--per-cpu", "5"}, "--per-cpu"},
      {{"--mode", "cycle", "--per-cpu", "0"}, "--per-cpu"},
      {{"--stop-on-error=yes"}, ""},
      {{"--json"}, ""},
      {{"extra"}, ""},
      {{"--threads", "4"}, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    EXPECT_NE(line.error, "") << c.args[0];
    EXPECT_EQ(line.errorOption, c.option) << c.args[0];
  }
}

// Builds a small imitation of /sys in a scratch folder. The readers take the root as a parameter,
// so the results do not depend on the machine's own sensors.
class SysfsTree : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_root.empty()); }
  // path from the tree's root ("/sys/...").
  void Put(const std::string& path, const std::string& text) { m_tree.Write(path, text); }
  const ScratchFolder m_tree{"zentrovar-sysfs"};
  // m_tree has to stay declared above this member: members are initialised in order of
  // declaration, and this one calls Path() on it.
  const std::string& m_root = m_tree.Path();
};

TEST_F(SysfsTree, FrequenciesAndTemperaturesWhereTheKernelTellsThem) {
  // The kernel gives kHz, so 4250000 reads as 4250 MHz. CPU 1 has only cpuinfo_cur_freq, which
  // serves as the fallback, and CPU 2 has neither file and reads as 0.
  Put("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "4250000\n");
  Put("/sys/devices/system/cpu/cpu1/cpufreq/cpuinfo_cur_freq", "3000000\n");
  Put("/sys/class/hwmon/hwmon1/name", "k10temp\n");
  // Temperatures are in thousandths of a degree, so 65250 is 65.25. A sensor without a label file,
  // like temp3, goes by its file's stem.
  Put("/sys/class/hwmon/hwmon1/temp1_input", "65250\n");
  Put("/sys/class/hwmon/hwmon1/temp1_label", "Tctl\n");
  Put("/sys/class/hwmon/hwmon1/temp3_input", "40000\n");
  Put("/sys/class/hwmon/hwmon0/name", "nvme\n");
  Put("/sys/class/hwmon/hwmon0/temp1_input", "bad\n");
  Put("/sys/class/thermal/thermal_zone0/type", "acpitz\n");
  Put("/sys/class/thermal/thermal_zone0/temp", "27800\n");
  EXPECT_DOUBLE_EQ(CpuFrequencyMhz(m_root, 0), 4250.0);
  EXPECT_DOUBLE_EQ(CpuFrequencyMhz(m_root, 1), 3000.0);
  EXPECT_DOUBLE_EQ(CpuFrequencyMhz(m_root, 2), 0.0);
  const std::vector<TemperatureReading> readings = Temperatures(m_root);
  // Four inputs are written but three come back: the one reading "bad" is dropped, which is why
  // k10temp is first although hwmon0 sorts before hwmon1. Thermal zones follow the hwmon sensors.
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(readings[0].sensor, "k10temp/Tctl");
  EXPECT_DOUBLE_EQ(readings[0].celsius, 65.25);
  EXPECT_EQ(readings[1].sensor, "k10temp/temp3");
  EXPECT_EQ(readings[2].sensor, "thermal/acpitz");
  EXPECT_DOUBLE_EQ(readings[2].celsius, 27.8);
}

// An empty tree is an ordinary case and no error: the frequency is 0 and the list of temperatures
// is empty.
TEST_F(SysfsTree, NothingWhereTheKernelSaysNothing) {
  EXPECT_DOUBLE_EQ(CpuFrequencyMhz(m_root, 0), 0.0);
  EXPECT_TRUE(Temperatures(m_root).empty());
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::string::size_type at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The samples lie at 0, 5 and 10 seconds, and each holds one value per CPU in the order of the
// list {4, 7}. A frequency of 0 means unknown; with nothing else to draw, the panel shows a note
// instead of lines, so CPU 7 appears once, in the rate panel.
TEST(StressPlot, OneLinePerCpuInEachPanel) {
  std::vector<StressTelemetrySample> samples(3);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    samples[k].elapsedSeconds = 5.0 * static_cast<double>(k);
    samples[k].unitsPerSecond = {2.0, 3.0};
    samples[k].frequencyMhz = {0, 0};
  }
  const std::string without = StressPlotSvg(samples, {4, 7}, "t", "s & <sub>");
  EXPECT_EQ(Count(without, "class=\"rate-line\""), 2);
  EXPECT_EQ(Count(without, "data-cpu=\"7\""), 1);
  EXPECT_EQ(Count(without, "class=\"frequency-line\""), 0);
  EXPECT_EQ(Count(without, "class=\"no-frequency\""), 1);
  EXPECT_EQ(Count(without, "s &amp; &lt;sub&gt;"), 1);
  for (StressTelemetrySample& sample : samples) sample.frequencyMhz = {4200, 3900};
  const std::string with = StressPlotSvg(samples, {4, 7}, "t", "s");
  EXPECT_EQ(Count(with, "class=\"frequency-line\""), 2);
  EXPECT_EQ(Count(with, "class=\"no-frequency\""), 0);
  // The rate line starts at the second sample: the first has no span.
  const std::string::size_type line = with.find("class=\"rate-line\"");
  // Cuts out the first rate line's list of points, up to the quote that closes it. Each point is
  // an "x,y" pair with one comma, so two commas mean two points from three samples.
  const std::string points = with.substr(with.find("points=\"", line));
  EXPECT_EQ(Count(points.substr(0, points.find("\"/>")), ","), 2);
}

}  // namespace
