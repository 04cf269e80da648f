// The input ranges and built-in defaults of the Search and Benchmark pages.
// The window's pages read their stored settings against these; the
// command-line front end validates its options with the same numbers and
// starts from the same defaults, so both accept exactly the same values.
#pragma once

#include <cstdint>

#include "platform/core/processor_count.h"

// What a search does with each prime (the items of the page's output list).
enum OutputMode {
  OUTPUT_NONE = 0,
  OUTPUT_DISPLAY = 1,
  OUTPUT_FILE_NEW = 2,
  OUTPUT_FILE_APPEND = 3,
};

// Search page.
inline constexpr const char* SEARCH_START_DEFAULT = "2";
inline constexpr uint32_t SEARCH_START_MAX_CHARS = 308;
inline constexpr uint32_t SEARCH_COUNT_MIN = 1;
inline constexpr uint32_t SEARCH_COUNT_MAX = 2147483647;
inline constexpr uint32_t SEARCH_COUNT_DEFAULT = 100000;
inline constexpr int SEARCH_ODD_ONLY_MIN = 0;
inline constexpr int SEARCH_ODD_ONLY_MAX = 1;
inline constexpr int SEARCH_ODD_ONLY_DEFAULT = 1;
inline constexpr uint32_t SEARCH_THREAD_MIN = 1;
inline constexpr uint32_t SEARCH_THREAD_MAX = 100;
// The thread default is DefaultThreadCount().
inline constexpr int SEARCH_ACCURACY_MIN = 0;  // "低": 4 rounds
inline constexpr int SEARCH_ACCURACY_MAX = 2;  // "高": 6 rounds
inline constexpr int SEARCH_ACCURACY_DEFAULT = 0;
// The search job runs accuracy + SEARCH_ROUNDS_BASE Miller-Rabin rounds.
inline constexpr int SEARCH_ROUNDS_BASE = 4;
inline constexpr int SEARCH_OUTPUT_MIN = OUTPUT_NONE;
inline constexpr int SEARCH_OUTPUT_MAX = OUTPUT_FILE_APPEND;
inline constexpr int SEARCH_OUTPUT_DEFAULT = OUTPUT_DISPLAY;

// Benchmark page.
inline constexpr uint32_t BENCH_COUNT_C_MIN = 1;  // calculations per test
inline constexpr uint32_t BENCH_COUNT_C_MAX = 2147483647;
inline constexpr uint32_t BENCH_COUNT_C_DEFAULT = 100000;
inline constexpr uint32_t BENCH_COUNT_P_MIN = 1;  // primes per test
inline constexpr uint32_t BENCH_COUNT_P_MAX = 134217727;  // 2^27 - 1
inline constexpr uint32_t BENCH_COUNT_P_DEFAULT = 1000;
inline constexpr uint32_t BENCH_COUNT_T_MIN = 1;  // seconds per test
inline constexpr uint32_t BENCH_COUNT_T_MAX = 3600;
inline constexpr uint32_t BENCH_COUNT_T_DEFAULT = 60;
inline constexpr int BENCH_TYPE_MIN = 0;  // a BenchMode
inline constexpr int BENCH_TYPE_MAX = 2;
inline constexpr int BENCH_TYPE_DEFAULT = 0;
inline constexpr uint32_t BENCH_LOOP_MIN = 0;  // number of tests; 0: no limit
inline constexpr uint32_t BENCH_LOOP_MAX = 1024;
inline constexpr uint32_t BENCH_LOOP_DEFAULT = 5;
inline constexpr uint32_t BENCH_BIT_MIN = 0;  // start bit length
inline constexpr uint32_t BENCH_BIT_MAX = 1024;
inline constexpr uint32_t BENCH_BIT_STEP = 256;
inline constexpr uint32_t BENCH_BIT_DEFAULT = 256;
inline constexpr uint32_t BENCH_THREAD_MIN = 1;
inline constexpr uint32_t BENCH_THREAD_MAX = 100;
// The thread default is DefaultThreadCount().
inline constexpr int BENCH_SYNC_MIN = 0;
inline constexpr int BENCH_SYNC_MAX = 1;
inline constexpr int BENCH_SYNC_DEFAULT = 0;

// The number of processors the program may run on, at least 1.
inline uint32_t ProcessorCount() { return AvailableProcessorCount(); }

// The default number of worker threads on both pages and on the command
// line: one per processor, but never above the thread maximum, so that a
// machine with more than 100 processors does not refuse its own default.
inline uint32_t DefaultThreadCount() {
  const uint32_t count = ProcessorCount();
  return count < SEARCH_THREAD_MAX ? count : SEARCH_THREAD_MAX;
}
