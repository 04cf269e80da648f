/*
 * Turns small text files under /proc, /sys and /etc into core counts, cache descriptions,
 * frequencies and a system name. The helpers parse a line, a number, a processor list or a size,
 * and the readers below build the paths and combine the results. A file that cannot be read raises
 * no error: it becomes an empty string, false or an empty list, which ends as 0, "unknown" or a
 * second source such as /proc/cpuinfo. Nothing is kept between calls, so each one reads the files
 * again.
 */
#include "console/machine_topology.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace {

// The first line of a small system file, trimmed; "" when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

bool ReadNumber(const std::string& path, uint64_t* value) {
  const std::string text = FirstLine(path);
  // strtoull would accept a sign or trailing text, so only plain digits get through. "-1" is
  // refused rather than wrapped to a huge number, and *value is then left as it was.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

std::string CpuDir(const std::string& root) { return root + "/sys/devices/system/cpu"; }

// The online processors' numbers from cpu/online ("0-3,8-11"); empty when
// the file is missing.
std::vector<uint32_t> ListedProcessors(const std::string& list) {
  std::vector<uint32_t> processors;
  std::istringstream ranges(list);
  for (std::string range; std::getline(ranges, range, ',');) {
    const std::string::size_type dash = range.find('-');
    char* end = nullptr;
    const unsigned long first = std::strtoul(range.c_str(), &end, 10);
    // A piece that does not start with a number, such as an empty one, is skipped.
    if (end == range.c_str()) continue;
    const unsigned long last =
        dash == std::string::npos ? first : std::strtoul(range.c_str() + dash + 1, nullptr, 10);
    // "0-3,8-11" gives eight numbers and a single "5" gives one. A range that runs backwards adds
    // nothing, and the bound of 65536 keeps a wild upper end from filling memory.
    for (unsigned long cpu = first; cpu <= last && cpu < 65536; ++cpu) {
      processors.push_back(static_cast<uint32_t>(cpu));
    }
  }
  return processors;
}

std::vector<uint32_t> OnlineProcessors(const std::string& root) {
  return ListedProcessors(FirstLine(CpuDir(root) + "/online"));
}

// "48K", "1024K", "32M" in bytes; 0 for anything else.
uint64_t CacheSizeBytes(const std::string& text) {
  char* end = nullptr;
  const uint64_t number = std::strtoull(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  // end stands on the first character after the digits: "48K" stops at 'K' and gives 48 << 10 =
  // 49152.
  switch (*end) {
    case '\0':
      return number;
    case 'K':
      return number << 10;
    case 'M':
      return number << 20;
    case 'G':
      return number << 30;
    default:
      return 0;
  }
}

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> CpuInfoValues(const std::string& root, const std::string& name) {
  std::vector<std::string> values;
  std::ifstream in(root + "/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    const std::string::size_type colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    // The key is padded with blanks before the colon. For a key of blanks alone find_last_not_of
    // gives npos, and npos + 1 is 0, so all of it is erased.
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key != name) continue;
    const std::string::size_type value = line.find_first_not_of(" \t", colon + 1);
    // An empty value is still added, so that the positions of two fields' lists stay comparable.
    values.push_back(value == std::string::npos ? "" : line.substr(value));
  }
  return values;
}

std::string OperatingSystemName(const std::string& root) {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(root + file);
    for (std::string line; std::getline(in, line);) {
      if (line.compare(0, 12, "PRETTY_NAME=") != 0) continue;
      std::string value = line.substr(12);
      // The length test keeps a lone quote from counting as both the opening and the closing one.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      // An empty name does not end the search: later lines and then the second file are still
      // tried.
      if (!value.empty()) return value;
    }
  }
  return "unknown";
}

uint32_t PhysicalCoreCount(const std::string& root) {
  // Core numbers can repeat from package to package, so the pair identifies a core. Four
  // processors with (0,0), (0,1), (0,0), (0,1) are two cores with two threads each.
  std::set<std::pair<uint64_t, uint64_t>> cores;
  for (const uint32_t cpu : OnlineProcessors(root)) {
    const std::string topology = CpuDir(root) + "/cpu" + std::to_string(cpu) + "/topology/";
    uint64_t package = 0, core = 0;
    if (ReadNumber(topology + "physical_package_id", &package) &&
        ReadNumber(topology + "core_id", &core)) {
      cores.insert({package, core});
    }
  }
  if (cores.empty()) {
    // No topology in sysfs: the pairs of /proc/cpuinfo, where it has them.
    const std::vector<std::string> packages = CpuInfoValues(root, "physical id");
    const std::vector<std::string> ids = CpuInfoValues(root, "core id");
    // The two lists are matched by position, up to the end of the shorter one.
    for (std::size_t i = 0; i < packages.size() && i < ids.size(); ++i) {
      cores.insert({std::strtoull(packages[i].c_str(), nullptr, 10),
                    std::strtoull(ids[i].c_str(), nullptr, 10)});
    }
  }
  return static_cast<uint32_t>(cores.size());
}

std::vector<CacheDescription> ProcessorCaches(const std::string& root) {
  std::vector<CacheDescription> caches;
  for (int index = 0; index < 16; ++index) {
    const std::string dir = CpuDir(root) + "/cpu0/cache/index" + std::to_string(index) + "/";
    uint64_t level = 0;
    // The first index without a readable level ends the list.
    if (!ReadNumber(dir + "level", &level)) break;
    CacheDescription cache;
    cache.level = static_cast<uint32_t>(level);
    cache.type = Lowercase(FirstLine(dir + "type"));
    cache.sizeBytes = CacheSizeBytes(FirstLine(dir + "size"));
    // "0-1" counts as 2; a missing list counts as 0.
    cache.sharedBy = static_cast<uint32_t>(ListedProcessors(FirstLine(dir + "shared_cpu_list")).size());
    caches.push_back(cache);
  }
  return caches;
}

double BaseFrequencyMhz(const std::string& root) {
  const std::string dir = CpuDir(root) + "/cpu0/cpufreq/";
  for (const char* file : {"base_frequency", "amd_pstate_nominal_freq"}) {
    uint64_t kilohertz = 0;
    // The file holds kilohertz: 3500000 gives 3500. A value of 0 counts as no answer and the next
    // file is tried.
    if (ReadNumber(dir + file, &kilohertz) && kilohertz > 0) return kilohertz / 1000.0;
  }
  return 0;
}

double CurrentFrequencyMhz(const std::string& root) {
  double sum = 0;
  uint32_t count = 0;
  for (const uint32_t cpu : OnlineProcessors(root)) {
    uint64_t kilohertz = 0;
    if (ReadNumber(CpuDir(root) + "/cpu" + std::to_string(cpu) + "/cpufreq/scaling_cur_freq",
                   &kilohertz)) {
      sum += kilohertz / 1000.0;
      ++count;
    }
  }
  // Only when no processor gave a frequency is /proc/cpuinfo used, so the two sources never mix in
  // one average. Its values are in MHz already.
  if (count == 0) {
    for (const std::string& value : CpuInfoValues(root, "cpu MHz")) {
      sum += std::strtod(value.c_str(), nullptr);
      ++count;
    }
  }
  return count == 0 ? 0 : sum / count;
}

std::string HostName() {
  char name[256] = {};
  // The last byte is kept out of the call and stays zero, so a name cut to fit is still
  // terminated.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}
