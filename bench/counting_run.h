// A timed run of worker threads that count what they decide: the shared
// harness of the GMP pipelines.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// What a worker runs: it decides candidates until stop is set and adds one
// to *count for every candidate decided before it saw the stop. thread is
// 0 .. threads - 1.
using CountingWorker =
    std::function<void(unsigned thread, const std::atomic<bool>& stop, uint64_t* count)>;

// Starts `threads` workers together, lets them run for about `seconds`,
// stops and joins them; returns the counts' sum per second of the run.
double CountingRun(unsigned threads, double seconds, const CountingWorker& worker);
