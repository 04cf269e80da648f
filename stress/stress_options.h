// What a stress run is asked to do (zentrovar-cli stress's options), and
// the readers of its lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum StressWorkload {
  STRESS_IFMA,   // the strong tests on the eight-lane batch family (AVX-512 IFMA)
  STRESS_WORDS,  // the same candidates on the fastest word family
  STRESS_SIEVE,  // the wheel sieve at cache-sized and at memory-sized segments
  STRESS_BENCH,  // the benchmark's own test on 16-bit limbs
  STRESS_WORKLOAD_COUNT
};

enum StressMode {
  STRESS_MODE_ALL,    // every CPU at once
  STRESS_MODE_CYCLE,  // one CPU at a time, perCpuSeconds each, round after round
};

// The ranges of the options.
inline constexpr uint32_t STRESS_SECONDS_MAX = 604800;  // a week
inline constexpr uint32_t STRESS_MINUTES_MAX = 10080;
inline constexpr uint32_t STRESS_PER_CPU_SECONDS_MAX = 3600;
inline constexpr uint32_t STRESS_PER_CPU_SECONDS_DEFAULT = 10;

struct StressOptions {
  uint32_t seconds = 0;    // the run's length; 0: until interrupted
  std::vector<int> cpus;   // logical CPUs, ascending; empty: the process's affinity
  int mode = STRESS_MODE_ALL;
  uint32_t perCpuSeconds = STRESS_PER_CPU_SECONDS_DEFAULT;  // cycle mode
  std::vector<int> workloads;  // StressWorkload values in order; empty: all
  std::string jsonFile;        // one JSON object per event; "" for none
  std::string plotFile;        // the SVG chart; "" for none
  bool stopOnError = false;
};

// "ifma", "words", "sieve", "bench".
const char* StressWorkloadName(int workload);

// "0-3,8,10-11": logical CPUs (0 .. 1023), ascending, each once, into *cpus.
// False with *error the message for a malformed list.
bool ParseCpuList(const std::string& text, std::vector<int>* cpus, std::string* error);

// "ifma,sieve": workload names, each once, in the order given. False with
// *error the message.
bool ParseWorkloadList(const std::string& text, std::vector<int>* workloads, std::string* error);

// The CPUs of the calling thread's affinity, ascending.
std::vector<int> AffinityCpus();

// "0-3,8": the list in ranges.
std::string FormatCpuList(const std::vector<int>& cpus);
