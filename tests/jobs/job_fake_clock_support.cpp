/*
 * Feeds scripted times to code that reads the clock and records what the engine's counters showed
 * at each reading. Creating a FakeClock fills the one static state and installs ScriptedClock as
 * the clock source; destroying it withdraws the source, so only one instance may live at a time.
 * Readings hands out a copy of the record.
 */
#include "tests/jobs/job_fake_clock.h"

#include <mutex>
#include <utility>

#include "jobs/job_host.h"
#include "platform/core/clock.h"
#include "platform/core/thread.h"

namespace {

struct ClockState {
  std::mutex mutex;
  std::vector<uint32_t> script;
  std::vector<ClockReading> readings;
  CJobHost* host = nullptr;
  std::function<void(std::size_t)> action;
};

ClockState& State() {
  static ClockState state;
  return state;
}

uint32_t ScriptedClock() {
  ClockState& state = State();
  ClockReading reading;
  reading.threadId = GetCurrentThreadId();
  // The engine is read before the clock's own mutex is taken: the engine
  // lock may already be held by this thread, never the other way round.
  if (state.host != nullptr) {
    reading.running = state.host->m_engine.IsRunning();
    state.host->m_engine.GetCounters(&reading.handedOut, &reading.tested, &reading.primes);
  }
  std::size_t index;
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    index = state.readings.size();
    if (index < state.script.size()) {
      reading.value = state.script[index];
    } else {
      uint32_t last = state.script.empty() ? 0 : state.script.back();
      // Past the script's end the time rises by 1 per reading: with {100, 250}, index 2 gives 250
      // + (2 - 2 + 1) = 251. An empty script starts at 1.
      reading.value = last + static_cast<uint32_t>(index - state.script.size() + 1);
    }
    state.readings.push_back(reading);
  }
  // Runs with the mutex released, so the action may call Readings, which already holds this entry.
  if (state.action) state.action(index);
  return reading.value;
}

}  // namespace

FakeClock::FakeClock(std::vector<uint32_t> script, CJobHost* host) {
  ClockState& state = State();
  state.script = std::move(script);
  state.readings.clear();
  state.host = host;
  state.action = nullptr;
  SetClockSource(&ScriptedClock);
}

FakeClock::~FakeClock() {
  SetClockSource(nullptr);
  ClockState& state = State();
  state.host = nullptr;
  state.action = nullptr;
}

void FakeClock::SetAction(std::function<void(std::size_t index)> action) {
  State().action = std::move(action);
}

std::vector<ClockReading> FakeClock::Readings() const {
  ClockState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  return state.readings;
}
