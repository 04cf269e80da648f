/*
 * Prints the Markdown header block of a run, joining facts read at run time (clock, processor,
 * load, kernel family) with ones fixed when the bench was compiled (compiler, build type, flags).
 */
#include "bench/machine_info.h"

#include <gmp.h>

#include <cstdio>
#include <ctime>
#include <thread>

#include "bench/bench_build_info.h"
#include "platform/core/processor_count.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

void PrintMachineHeader(unsigned threads) {
  char date[64];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
  std::printf("# zentrovar-bench, %s\n\n", date);
  // The temporary string from CpuModel() lives until the whole printf call ends, so its c_str()
  // pointer stays valid there.
  std::printf("- CPU: %s, %u logical cores, %u of them allowed to this run (all-core runs use %u "
              "threads)\n",
              CpuModel().c_str(), std::thread::hardware_concurrency(), AvailableProcessorCount(),
              threads);
  std::printf("- compiler: %s %s; build type %s; flags: %s\n",
#if defined(__clang__)
              "clang",
#else
              "g++",
#endif
              __VERSION__, ZV_BENCH_BUILD_TYPE, ZV_BENCH_CXX_FLAGS);
  const MwKernelFamily family = mw_mont_kernel_family();
  WbBackEnd backEnd;
  std::printf("- search kernels: %s%s\n", mw_kernel_family_name(family),
              mw_kernel_family_batch(family, &backEnd)
                  ? " (eight candidates at once above the exact bound)"
                  : " (one candidate at a time)");
  // The flags name the processor a build's kernels were chosen for (a
  // -march); a fat build (Debian's) picks its kernels at run time instead.
  std::printf("- GMP %s (reference): %s, built by %s with %s\n", gmp_version, ZV_BENCH_GMP_SOURCE,
              __GMP_CC, __GMP_CFLAGS);
  // Sampled at this call, so it shows the load before the measurements only when the header is
  // printed first.
  std::printf("- load average at start: %s\n", LoadAverage().c_str());
  // A redirected stdout is fully buffered; the flush puts the header out before whatever runs
  // next.
  std::fflush(stdout);
}
