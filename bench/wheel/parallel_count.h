// Counting the primes of a range on several threads with the wheel sieve:
// one table of sieving primes made first, the range cut into chunks handed
// out by an atomic index, each thread with a WheelSieve of its own, the
// counts summed at the end (the driver of these measurements; the program
// counts through its engine).
#pragma once

#include <cstdint>

// Chunk length for a range on threads threads: long enough that a chunk's
// start (one division per sieving prime up to sqrt(last)) stays small
// beside its sieving, short enough that the threads end together.
uint64_t ChunkLength(uint64_t first, uint64_t last, unsigned threads);

// The number of primes in [first, last]; 0 threads counts as 1. Returns
// false when a sieve ran out of memory.
bool CountPrimesParallel(uint64_t first, uint64_t last, unsigned threads, uint64_t* count);
