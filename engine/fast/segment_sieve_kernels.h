// The sieve's marks by its large primes: each such prime divides at most one
// candidate of a run, so what costs is its start (a reduction of the run's
// distance to the base), not its marks. By AVX-512 eight primes at a time,
// chosen at run time, or portably one at a time.
#pragma once

#include <cstdint>

#include "engine/fast/small_primes.h"

// The smallest prime a kernel takes (the smaller ones mark a run of their
// size many times).
constexpr uint32_t SINGLE_HIT_LEAST_PRIME = 1u << 12;

// For each of the n primes primes[k] (each at least count and
// SINGLE_HIT_LEAST_PRIME): with r = baseResidues[k] + distance (mod p), the
// residue of the run's first candidate, sets composite[i] = 1 for the one
// index i < count, if any, where first + i * step (step 1 or 2) is a
// multiple of p. The first candidate MUST exceed every p (no prime is among
// the candidates).
using SingleHitMarker = void (*)(const SmallPrime* primes, const uint32_t* baseResidues,
                                 uint32_t n, uint64_t distance, uint32_t step, uint32_t count,
                                 uint8_t* composite);

void MarkSingleHitsPortable(const SmallPrime* primes, const uint32_t* baseResidues, uint32_t n,
                            uint64_t distance, uint32_t step, uint32_t count, uint8_t* composite);
void MarkSingleHitsAvx512(const SmallPrime* primes, const uint32_t* baseResidues, uint32_t n,
                          uint64_t distance, uint32_t step, uint32_t count, uint8_t* composite);

// Whether the processor runs the AVX-512 kernel (foundation and DQ).
bool SingleHitsAvx512Available();

// The fastest kernel the processor runs, chosen once.
SingleHitMarker MarkSingleHits();
