// The sieving primes of the sieving primes: every prime up to 2^16, which
// are all a sieve of numbers below 2^32 needs.
#pragma once

#include <cstdint>
#include <vector>

// The primes 2, 3, 5, ..., 65521, ascending; built on the first call
// (thread-safe), read-only and shared afterwards.
const std::vector<uint32_t>& BasePrimes();
