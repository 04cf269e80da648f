// The primes a search should deliver, made with GMP: every candidate under
// the run's stepping (the start, then every number or only the odd ones),
// each tested by GMP.
#pragma once

#include <cstdint>
#include <string>

// The primes in [start, end) (count 0) or among the first count candidates
// (end ""), each followed by lineEnd.
std::string OraclePrimes(const std::string& start, const std::string& end, uint32_t count,
                         int oddOnly, const std::string& lineEnd);

// The decimal text of 2^exponent + delta (delta may be negative).
std::string PowerOfTwoPlus(unsigned exponent, long delta);

// The smallest prime above n and the largest below it ("" when there is
// none), by GMP.
std::string OracleNextPrime(const std::string& n);
std::string OraclePreviousPrime(const std::string& n);

// n + delta in decimal, by GMP (delta may be negative; the result MUST NOT be).
std::string DecimalPlus(const std::string& n, long delta);
