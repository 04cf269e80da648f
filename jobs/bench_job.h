// The benchmark job: a series of engine runs on numbers of one bit length,
// each reported to the window, and a score at the end.
#pragma once

#include <cstdint>

// The job thread's start routine; host is the CJobHost whose benchmark
// parameters were filled in before the thread started. Sends
// WM_BENCH_UPDATE after each test that ran, leaves the score in
// m_benchScore and then posts WM_BENCH_DONE once. A test whose engine Start
// fails sets m_startFailed and ends the job, as an engine error does.
// Returns 0.
uint32_t BenchJobProc(void* host);

// The prime callback of the Sync option: ignores the text and data and
// returns 1, so every prime is accepted in ascending order.
int AcceptPrime(const char* text, void* data);

// When the last prime of a fixed-prime-count test was counted: timeGetTime()
// and the steady clock's microseconds; ms stays 0 until then.
struct BenchFinishStamp {
  uint32_t ms = 0;
  uint64_t microseconds = 0;
};

// The finish callback of the fixed-prime-count mode: data is the address of
// a BenchFinishStamp, which receives both clocks. Runs on the worker that
// counted the last prime, with the engine lock held. Returns 1.
int StampFinishTime(void* data);

// The steady clock in microseconds: the finer figure of a test's time.
uint64_t SteadyMicroseconds();
