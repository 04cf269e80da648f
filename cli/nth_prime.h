// The n-th prime from a start, counted by the wheel sieve: the prime counts
// of consecutive blocks, taken on several threads, summed in order until
// the block that holds the n-th prime, which is then read prime by prime.
// Below 2^64 only (the sieve's range).
#pragma once

#include <cstdint>

// The n-th prime at or above start (n >= 1; the 1st prime from 0 is 2, from
// 7 it is 7), counted on threads threads (1 or more). True with it in
// *prime; false when it would lie above 2^64 - 1 (*primesBelowTop then
// holds how many of the n there are from start to 2^64 - 1) or memory ran
// short (*primesBelowTop 0, *outOfMemory set).
bool FindNthPrime(uint64_t start, uint64_t n, uint32_t threads, uint64_t* prime,
                  uint64_t* primesBelowTop, bool* outOfMemory);
