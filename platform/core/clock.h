// The millisecond clock of the jobs and the window.
#pragma once

#include <cstdint>

// Milliseconds of a steady clock as a 32-bit unsigned number that wraps
// modulo 2^32 (about every 49.7 days); only differences of two readings mean
// anything. Thread-safe.
uint32_t timeGetTime();

// Replaces the clock for tests (null restores the steady clock). Set it while
// no other thread reads the clock.
typedef uint32_t (*ClockSource)();
void SetClockSource(ClockSource source);
