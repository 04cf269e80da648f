// The primes next to a number, by the search's engine: after it, a closed
// range from the number up with a prime limit; before it, windows below the
// number searched in turn, each closed and twice as wide as the one before,
// until they hold enough primes. Every candidate of a window is decided and
// the windows adjoin, so the largest primes found are exactly the primes
// right below the number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NeighbourSearch {
  uint32_t count = 1;    // how many primes
  uint32_t threads = 1;  // worker threads of each engine run
  int rounds = 4;        // Miller-Rabin rounds above the exact bound
};

// The first search.count primes above n (digits, at most 2^1024 - 1), in
// ascending order, into primes; fewer when 2^1024 - 1 comes first. False,
// with a message in error, when the engine could not run.
bool FindPrimesAfter(const std::string& n, const NeighbourSearch& search,
                     std::vector<std::string>* primes, std::string* error);

// The search.count primes below n, nearest first; fewer when there are not
// as many. False, with a message in error, when the engine could not run.
bool FindPrimesBefore(const std::string& n, const NeighbourSearch& search,
                      std::vector<std::string>* primes, std::string* error);
