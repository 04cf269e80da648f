// The commands that answer prime questions directly: isprime N... (one line
// per number), next N and prev N (the primes nearest to N, one per line).
#pragma once

#include <cstdio>

#include "cli/options.h"

// "N: 素数", "N: 合成数" or, for 0 and 1, "N: 素数でも合成数でもない", per
// number in order; a prime at or above the exact bound gets the note that
// the answer is probabilistic, at the accuracy given. EXIT_STATUS_OK when
// every number is prime, EXIT_STATUS_FAILED when one is not (or out could
// not be written). With options.readInput the numbers are the lines of in
// (blank lines skipped), each answered as it is read; a line that is no
// number gets a message on err naming its line, the others their answers,
// and the status is then EXIT_STATUS_BAD_INPUT.
int RunIsPrimeCommand(const PrimeQueryOptions& options, std::FILE* in, std::FILE* out,
                      std::FILE* err);

// The options.count primes after (next) or before (prev) the number, nearest
// first, one per line on out; a note on err when one of them is only
// probably prime. EXIT_STATUS_FAILED, with a message, when there are fewer
// (past 2^1024 - 1, or below 2), when the engine could not run, or when out
// could not be written.
int RunNeighbourCommand(const PrimeQueryOptions& options, bool after, std::FILE* out,
                        std::FILE* err);

// The options.numbers[0]-th prime at or above options.start (the 1st prime
// from 0 is 2) on out: below 2^64 counted by the wheel sieve on
// options.threads threads, above it (or for what lies past 2^64 - 1) found
// one by one by the engine, at most PRIME_QUERY_COUNT_MAX of them.
// EXIT_STATUS_BAD_INPUT for an n of 0 or past that reach,
// EXIT_STATUS_FAILED when the engine or the memory failed or out could not
// be written.
int RunNthCommand(const PrimeQueryOptions& options, std::FILE* out, std::FILE* err);
