/*
 * Fills one record about the machine and one about the build. DescribeMachine joins sysconf and
 * uname with the file readers, giving them "" as the root so that they read the real system, while
 * DescribeBuild draws on the ZV_ macros and the compiled version record. RelevantIsaFeatures works
 * on its argument alone, so it can be called with any list of words.
 */
#include "console/run_environment.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "console/build_description.h"
#include "console/search_kernel.h"
#include "platform/core/processor_count.h"
#include "resources/version_info.h"

namespace {

// The extensions that matter to limb arithmetic and its vectorisation, in
// the order they are reported.
const char* const RELEVANT_FEATURES[] = {
    "sse2",     "sse4_1",   "sse4_2",     "popcnt", "lzcnt", "bmi1",   "bmi2", "adx",
    "avx",      "avx2",     "avx512f",    "avx512dq", "avx512ifma", "avx512vl",
    "asimd",    "sve",      "sve2",
};

// The value of the first /proc/cpuinfo line for name; "" without one.
std::string CpuInfoField(const std::string& name) {
  const std::vector<std::string> values = CpuInfoValues("", name);
  // The file repeats its fields for each processor; the first one speaks for all.
  return values.empty() ? "" : values.front();
}

}  // namespace

std::vector<std::string> RelevantIsaFeatures(const std::string& featureWords) {
  std::vector<std::string> words;
  std::istringstream stream(featureWords);
  for (std::string word; stream >> word;) words.push_back(word);
  // The kernel spells lzcnt "abm" on x86.
  if (std::find(words.begin(), words.end(), "abm") != words.end()) words.push_back("lzcnt");
  std::vector<std::string> relevant;
  // Walking the table instead of the words fixes the order and drops repeats: "avx2 sse2 avx2"
  // gives sse2, avx2.
  for (const char* feature : RELEVANT_FEATURES) {
    if (std::find(words.begin(), words.end(), feature) != words.end()) {
      relevant.push_back(feature);
    }
  }
  return relevant;
}

MachineDescription DescribeMachine() {
  MachineDescription machine;
  machine.cpuModel = CpuInfoField("model name");
  if (machine.cpuModel.empty()) machine.cpuModel = "unknown";
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which would become a huge count if cast; 0 is stored instead.
  machine.logicalProcessors = processors > 0 ? static_cast<uint32_t>(processors) : 0;
  std::string features = CpuInfoField("flags");
  // x86 kernels name this line "flags", ARM ones "Features".
  if (features.empty()) features = CpuInfoField("Features");
  machine.isaFeatures = RelevantIsaFeatures(features);
  struct utsname name;
  machine.kernel = uname(&name) == 0 ? std::string(name.sysname) + " " + name.release : "unknown";
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    // Both factors are widened before multiplying: 4194304 pages of 4096 bytes are 17179869184
    // bytes, too many for 32 bits.
    machine.memoryBytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }
  machine.hostName = HostName();
  machine.operatingSystem = OperatingSystemName("");
  machine.physicalCores = PhysicalCoreCount("");
  machine.allowedProcessors = AvailableProcessorCount();
  machine.baseFrequencyMhz = BaseFrequencyMhz("");
  machine.currentFrequencyMhz = CurrentFrequencyMhz("");
  machine.caches = ProcessorCaches("");
  machine.searchKernels = SearchKernelFamilyName();
  return machine;
}

BuildDescription DescribeBuild() {
  BuildDescription build;
  // FormatVersionLine gives the about box's "Ver.1.0.0.0".
  std::string version = FormatVersionLine(CompiledVersionRecord());
  if (version.compare(0, 4, "Ver.") == 0) version.erase(0, 4);
  build.version = version;
  build.revision = ZV_SOURCE_REVISION;
  build.compiler = ZV_CXX_COMPILER;
  build.flags = ZV_CXX_FLAGS;
  build.buildType = ZV_BUILD_TYPE;
  return build;
}

std::string FormatUtcTime(std::time_t time) {
  std::tm utc{};
  // The _r form writes to the caller's own struct, not to a shared static one. Time 0 gives
  // "1970-01-01T00:00:00Z", 20 characters, well within the buffer.
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}
