// The README as written: every zentrovar-cli command line of its shell
// examples is one the program takes, the prime questions among them run as
// written, and ./run.sh without a display says so before building.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tests/cli/child_process.h"

namespace {

// The lines of the README's ```sh blocks, continuation lines joined.
std::vector<std::string> ShellLines() {
  std::ifstream file(std::string(ZENTROVAR_SOURCE_DIR) + "/README.md");
  std::vector<std::string> lines;
  bool inBlock = false;
  std::string pending;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("```", 0) == 0) {
      inBlock = line == "```sh";
      continue;
    }
    if (!inBlock) continue;
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    lines.push_back(pending + line);
    pending.clear();
  }
  return lines;
}

// The arguments of a command line of zentrovar-cli ("./run.sh ARGS" runs
// it too), without the comment and what a shell redirects or pipes; false
// for other lines and for those a shell would expand.
bool CliArguments(const std::string& line, std::vector<std::string>* args) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  if (word != "./run.sh" && word != "zentrovar-cli") return false;
  if (line.find('$') != std::string::npos) return false;
  args->clear();
  while (words >> word) {
    if (word == "#" || word == ">" || word == "|" || word == "2>") break;
    args->push_back(word);
  }
  return !args->empty() && args->front() != "package";
}

TEST(ReadmeCommandsTest, EveryCommandLineIsOneTheProgramTakes) {
  int checked = 0;
  for (const std::string& line : ShellLines()) {
    std::vector<std::string> args;
    if (!CliArguments(line, &args)) continue;
    ++checked;
    const CommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.error, "") << line;
    // The answers that take no time run as written.
    const std::string& command = args.front();
    if (command == "isprime" || command == "next" || command == "prev" || command == "nth" ||
        command == "--help") {
      const RunResult run = RunCli(args);
      EXPECT_LE(run.status, 1) << line << "\n" << run.err;
      EXPECT_NE(run.out, "") << line;
    }
  }
  // The command line's examples, the resume and the Slurm ones.
  EXPECT_GE(checked, 15);
}

TEST(ReadmeCommandsTest, RunShWithoutADisplayPointsToTheCommandLine) {
  ChildProcess child("/usr/bin/env",
                     {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                      std::string(ZENTROVAR_SOURCE_DIR) + "/run.sh"});
  ASSERT_TRUE(child.Started());
  // Said at once: a run.sh that went on to build would take minutes.
  int status = 0;
  if (!child.FinishWithin(std::chrono::seconds(30), &status)) {
    child.Kill();
    FAIL() << "run.sh did not stop for want of a display";
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(child.Stderr().find("the window needs a display"), std::string::npos) << child.Stderr();
  EXPECT_NE(child.Stderr().find("./run.sh search"), std::string::npos) << child.Stderr();
  EXPECT_EQ(child.Stdout(), "");
}

}  // namespace
