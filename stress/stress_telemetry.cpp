/*
 * Reads CPU frequencies and temperatures from the text files of sysfs, below a root that can be
 * replaced by another directory. Each call opens the files anew and keeps no state. What cannot be
 * read is no error: a frequency becomes 0 and a sensor is left out of the list.
 */
#include "stress/stress_telemetry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The first line of a sysfs file, without its line end; "" when unreadable.
std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  return line;
}

// A decimal integer file (kHz, millidegrees); false when there is none.
bool ReadInteger(const fs::path& path, long long* value) {
  const std::string text = FirstLine(path);
  if (text.empty()) return false;
  // stoll throws when the text does not start with a number or does not fit; value is then left as
  // it was.
  try {
    std::size_t used = 0;
    *value = std::stoll(text, &used);
    return used > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// The entries of dir whose names start with prefix and go on with a
// number, by that number.
std::vector<fs::path> NumberedEntries(const fs::path& dir, const std::string& prefix) {
  std::vector<std::pair<long, fs::path>> found;
  std::error_code error;
  // The error_code forms do not throw, so a missing directory simply yields an empty list.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    found.emplace_back(std::stol(digits), it->path());
  }
  // Sorted as numbers, which puts hwmon2 before hwmon10; sorting by name would swap them.
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  for (const auto& entry : found) paths.push_back(entry.second);
  return paths;
}

}  // namespace

double CpuFrequencyMhz(const std::string& root, int cpu) {
  // Joined as strings on purpose: with the path operator /, the absolute "/sys" would replace
  // root.
  const fs::path dir = root + "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq";
  for (const char* name : {"scaling_cur_freq", "cpuinfo_cur_freq"}) {
    long long khz = 0;
    // A 0 counts as no answer and moves on to the second file. 3400000 kHz gives 3400 MHz.
    if (ReadInteger(dir / name, &khz) && khz > 0) return static_cast<double>(khz) / 1000.0;
  }
  return 0;
}

std::vector<TemperatureReading> Temperatures(const std::string& root) {
  std::vector<TemperatureReading> readings;
  for (const fs::path& chip : NumberedEntries(root + "/sys/class/hwmon", "hwmon")) {
    std::string chipName = FirstLine(chip / "name");
    if (chipName.empty()) chipName = chip.filename().string();
    // temp1_input, temp2_input, ...: at most a few dozen per chip.
    for (int k = 1; k <= 64; ++k) {
      const std::string input = "temp" + std::to_string(k);
      long long milli = 0;
      // Skips rather than stops, because a chip's sensor numbers can have gaps.
      if (!ReadInteger(chip / (input + "_input"), &milli)) continue;
      std::string label = FirstLine(chip / (input + "_label"));
      // With neither a name nor a label file, the sensor is called something like hwmon2/temp1.
      if (label.empty()) label = input;
      readings.push_back({chipName + "/" + label, static_cast<double>(milli) / 1000.0});
    }
  }
  for (const fs::path& zone : NumberedEntries(root + "/sys/class/thermal", "thermal_zone")) {
    long long milli = 0;
    if (!ReadInteger(zone / "temp", &milli)) continue;
    std::string type = FirstLine(zone / "type");
    if (type.empty()) type = zone.filename().string();
    readings.push_back({"thermal/" + type, static_cast<double>(milli) / 1000.0});
  }
  return readings;
}
