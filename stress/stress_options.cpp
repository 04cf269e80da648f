/*
 * Reads the CPU and workload lists of the command line, and asks the system which CPUs may be
 * used. Both list readers split at commas, check item by item and refuse duplicates. They build a
 * local list and copy it out only at the end, so a refused text leaves the caller's list as it
 * was.
 */
#include "stress/stress_options.h"

#include <sched.h>

#include <algorithm>

namespace {

constexpr int kCpuMax = 1023;
// In the order of StressWorkload, because a name's position is used as its enum value: "sieve" is
// at 2, STRESS_SIEVE.
constexpr const char* kWorkloadNames[STRESS_WORKLOAD_COUNT] = {"ifma", "words", "sieve", "bench"};
constexpr const char* kCpuListMessage =
    "CPU の番号 (0-1023) またはその範囲をコンマで区切って指定してください (例: 0-3,8)。";
constexpr const char* kWorkloadMessage =
    "ifma, words, sieve, bench をコンマで区切って指定してください (例: ifma,sieve)。";

// Empty items are kept, so "1,,2" gives three and an empty text gives one; the readers then refuse
// them.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> items;
  std::string::size_type begin = 0;
  for (;;) {
    const std::string::size_type comma = text.find(',', begin);
    items.push_back(text.substr(begin, comma == std::string::npos ? comma : comma - begin));
    if (comma == std::string::npos) return items;
    begin = comma + 1;
  }
}

// A CPU number: 1 to 4 digits, at most kCpuMax.
bool ReadCpu(const std::string& text, int* cpu) {
  // The length limit also keeps stoi from overflowing. Leading zeros are accepted: "0007" is 7.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *cpu = std::stoi(text);
  return *cpu <= kCpuMax;
}

}  // namespace

const char* StressWorkloadName(int workload) {
  return workload >= 0 && workload < STRESS_WORKLOAD_COUNT ? kWorkloadNames[workload] : "?";
}

bool ParseCpuList(const std::string& text, std::vector<int>* cpus, std::string* error) {
  std::vector<int> list;
  for (const std::string& item : SplitAtCommas(text)) {
    const std::string::size_type dash = item.find('-');
    int low = 0, high = 0;
    // The part after the first dash must be digits only, so "1-2-3" is refused, as are "-3" (no
    // low end) and "3-1" (descending).
    if (dash == std::string::npos ? !ReadCpu(item, &low)
                                  : !ReadCpu(item.substr(0, dash), &low) ||
                                        !ReadCpu(item.substr(dash + 1), &high) || high < low) {
      *error = kCpuListMessage;
      return false;
    }
    if (dash == std::string::npos) high = low;
    for (int cpu = low; cpu <= high; ++cpu) {
      // Catches overlapping ranges too: "0-3,2" is refused at CPU 2.
      if (std::find(list.begin(), list.end(), cpu) != list.end()) {
        *error = "CPU " + std::to_string(cpu) + " が重複しています。";
        return false;
      }
      list.push_back(cpu);
    }
  }
  // Items may come in any order: "8,0-3" ends as 0, 1, 2, 3, 8.
  std::sort(list.begin(), list.end());
  *cpus = list;
  return true;
}

bool ParseWorkloadList(const std::string& text, std::vector<int>* workloads, std::string* error) {
  std::vector<int> list;
  for (const std::string& item : SplitAtCommas(text)) {
    const auto name = std::find_if(std::begin(kWorkloadNames), std::end(kWorkloadNames),
                                   [&](const char* known) { return item == known; });
    if (name == std::end(kWorkloadNames)) {
      *error = kWorkloadMessage;
      return false;
    }
    const int workload = static_cast<int>(name - std::begin(kWorkloadNames));
    if (std::find(list.begin(), list.end(), workload) != list.end()) {
      *error = "負荷 " + item + " が重複しています。";
      return false;
    }
    list.push_back(workload);
  }
  *workloads = list;
  return true;
}

std::vector<int> AffinityCpus() {
  std::vector<int> cpus;
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the calling thread. A failed call gives an empty list.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

std::string FormatCpuList(const std::vector<int>& cpus) {
  std::string text;
  // Each pass takes the longest run of consecutive numbers from i to j: 0, 1, 2, 3, 8 gives "0-3",
  // then "8". The list must be ascending for the runs to be found.
  for (std::size_t i = 0; i < cpus.size();) {
    std::size_t j = i;
    while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(cpus[i]);
    if (j > i) text += '-' + std::to_string(cpus[j]);
    i = j + 1;
  }
  return text;
}
