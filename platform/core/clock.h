// The millisecond clock of the jobs and the window.
#pragma once

#include <cstdint>

// Milliseconds of a steady clock as a 32-bit unsigned number that wraps
// modulo 2^32 (about every 49.7 days); only differences of two readings mean
// anything. Thread-safe.
uint32_t timeGetTime();

// now - start, the milliseconds from start to now, wrapping as the clock
// does; 0 when start lies after now (by less than half the clock's range),
// as when another thread set start just after now was read.
uint32_t ElapsedSince(uint32_t start, uint32_t now);

// Replaces the clock for tests (null restores the steady clock). Set it while
// no other thread reads the clock.
typedef uint32_t (*ClockSource)();
void SetClockSource(ClockSource source);
