/*
 * Reads milliseconds through a replaceable function pointer and subtracts readings modulo 2^32.
 */
#include "platform/core/clock.h"

#include <atomic>
#include <chrono>

namespace {

uint32_t SteadyMilliseconds() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(ms);  // wraps like the system's millisecond clock
}

std::atomic<ClockSource> g_source{&SteadyMilliseconds};

}  // namespace

uint32_t timeGetTime() { return g_source.load(std::memory_order_acquire)(); }

uint32_t ElapsedSince(uint32_t start, uint32_t now) {
  // Right across a wrap: start 0xFFFFFFF0 and now 0x10 give 32.
  const uint32_t elapsed = now - start;
  // Start 5 and now 3 give 0xFFFFFFFE, which counts as 0.
  return elapsed > UINT32_C(0x7FFFFFFF) ? 0 : elapsed;
}

void SetClockSource(ClockSource source) {
  g_source.store(source ? source : &SteadyMilliseconds, std::memory_order_release);
}
