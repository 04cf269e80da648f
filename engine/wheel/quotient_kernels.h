// The quotients that start the sieve's large primes in a run: for each
// prime p the least k with k p >= low (one per sieving prime at each
// start: 203 million near 2^64). Eight at a time by the processor's vector
// division of doubles where it has AVX-512 (chosen at run time), else one
// integer division each.
#pragma once

#include <cstddef>
#include <cstdint>

// The least prime the estimating kernels take: from there low / p stays
// below 2^48, where a double's quotient is off by less than one.
constexpr uint32_t QUOTIENT_LEAST_PRIME = 1u << 16;

// out[i] = ceil(low / p[i]) for i below count, every p[i] at least
// QUOTIENT_LEAST_PRIME (and below 2^32), any low; out MUST NOT overlap p.
using CeilQuotientKernel = void (*)(uint64_t low, const uint32_t* p, size_t count, uint64_t* out);

// One integer division each.
void CeilQuotientsDivision(uint64_t low, const uint32_t* p, size_t count, uint64_t* out);
// The AVX-512 kernel's steps one prime at a time, on every processor: the
// quotient of doubles, truncated, then corrected by the exact remainder.
void CeilQuotientsEstimated(uint64_t low, const uint32_t* p, size_t count, uint64_t* out);
// The same on eight primes an instruction (AVX-512 F and DQ).
void CeilQuotientsAvx512(uint64_t low, const uint32_t* p, size_t count, uint64_t* out);

// Whether the processor (and the system) runs the AVX-512 kernel.
bool QuotientAvx512Available();

// The AVX-512 kernel where it runs, else the division; chosen once.
CeilQuotientKernel CeilQuotients();
