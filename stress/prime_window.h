// The prime windows of the stress test: a run of consecutive odd numbers of
// 512 or 1024 bits, each given the strong test to base 2, computed on one of
// three paths that must agree word for word.
//
// A window's candidates are n_i = 2^(bits - 1) + 2 offset + 1 + 2 i for
// i = 0 .. candidates - 1. Two result streams (stress_checksum.h) describe
// it:
//   - the residue stream, per candidate the word 2 i + verdict (1 when n_i
//     passes the strong test to base 2) and then the words of 2^d mod n_i
//     (n_i - 1 = d 2^s, d odd; `bits` / 64 words, least significant first):
//     the batch family and the word family produce it;
//   - the prime stream, the index i of each candidate that is prime: the
//     benchmark's own test (the gcd pre-test and Miller-Rabin on 16-bit
//     limbs) produces it.
// A flipped bit in any residue word or verdict changes the first; one in
// any prime's index the second; one verdict more or less the count.
#pragma once

#include <cstdint>

#include "stress/stress_checksum.h"
#include "words/batch/wb_backend.h"
#include "words/mw_kernels.h"

struct PrimeWindow {
  int bits;             // 512 or 1024
  uint64_t offset;      // the first candidate is 2^(bits - 1) + 2 offset + 1
  uint32_t candidates;
};

// The candidate n_i of window as bits / 64 words.
void PrimeWindowCandidate(const PrimeWindow& window, uint32_t i, uint64_t* n);

// The residue stream of window on a batch back end (eight candidates at a
// time); returns the number of candidates that pass. backEnd MUST be
// available here.
uint64_t TestPrimeWindowBatch(const PrimeWindow& window, WbBackEnd backEnd,
                              StressResultStream* stream);

// The same stream on a word family (one candidate at a time, one chain of
// squarings: 2^d, then s squarings that decide the test). family MUST be
// available here.
uint64_t TestPrimeWindowWords(const PrimeWindow& window, MwKernelFamily family,
                              StressResultStream* stream);

// The prime stream of window by the benchmark's test (four Miller-Rabin
// rounds with bases from the calling thread's generator); returns the
// number of primes, or -1 when a reduction table could not be allocated
// (the window is then not decided).
int64_t TestPrimeWindowBench(const PrimeWindow& window, StressResultStream* stream);

// The fastest family that tests one number at a time: the word family the
// batch families build on, where the fastest is a batch family.
MwKernelFamily FastestScalarFamily();
