// A scripted millisecond clock for the job tests, installed through
// SetClockSource, so that every time the jobs measure is known exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct CJobHost;

// One reading of the clock, with what the engine showed at that moment.
struct ClockReading {
  uint32_t value = 0;
  uint32_t threadId = 0;  // GetCurrentThreadId of the reader
  int running = 0;        // the engine's IsRunning
  uint32_t handedOut = 0;
  uint32_t tested = 0;
  uint32_t primes = 0;
};

// While an instance lives, timeGetTime returns the scripted values in order,
// then counts on from the last one by 1 ms per reading. With a host, each
// reading also records the host engine's state, read on the reading thread
// (the job thread, or a worker inside the engine lock), and then runs the
// action with the reading's index. One instance at a time.
class FakeClock {
 public:
  FakeClock(std::vector<uint32_t> script, CJobHost* host);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  // Runs on the reading thread after the reading is recorded. Set it before
  // the job starts.
  void SetAction(std::function<void(std::size_t index)> action);

  std::vector<ClockReading> Readings() const;
};
