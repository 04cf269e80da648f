// What the kernel tells about the CPUs while they work: each one's current
// frequency (cpufreq) and the temperatures of the hwmon sensors and the
// thermal zones. Each reader takes the root of the file system it reads
// ("" on a real system), so that a test can hand it a tree of its own. A
// virtual machine usually has neither: the readers then return nothing.
#pragma once

#include <string>
#include <vector>

// The current frequency of logical CPU cpu in MHz (cpufreq's
// scaling_cur_freq, else cpuinfo_cur_freq); 0 when the kernel does not say.
double CpuFrequencyMhz(const std::string& root, int cpu);

struct TemperatureReading {
  std::string sensor;  // "k10temp/Tctl", "thermal/x86_pkg_temp"
  double celsius = 0;
};

// Every hwmon temperature input (by the chip's name and the input's label)
// and every thermal zone (by its type), in the order of their numbers.
std::vector<TemperatureReading> Temperatures(const std::string& root);
