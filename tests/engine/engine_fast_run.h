// Runs of the search's fast path (TEST_FAST) for the engine tests, and what
// GMP says they must give: the candidates stepped as the engine steps them,
// and the primes delivered one text per call or in blocks of each form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/prime_engine.h"

// What a run must give: the candidates stepped as the engine steps them
// (the start, then every number or the odd ones, from 2^1024 - 1 on to 0 or
// 1), up to the end or until `count` of them are at least 0.
struct Expected {
  std::vector<std::string> primes;
  uint32_t handedOut = 0;
  uint32_t decided = 0;
  bool wrapped = false;
};

Expected Enumerate(const std::string& start, int oddOnly, uint32_t count, const std::string& end);

// How the primes reach the test: one text per call (PrimeCallback), or in
// blocks of the three text forms (PrimeBlockCallback), or not at all.
enum class Delivery { TEXTS, CRLF_BLOCKS, LF_BLOCKS, NEWEST_BLOCKS, NONE };

struct FastSetup {
  std::string start;
  int oddOnly = 0;
  uint32_t count = 0;  // the limit, 0 for none
  std::string end;     // "" for none
  uint32_t threads = 1;
  uint32_t sieveLimit = 0;
  int limitKind = LIMIT_COUNT;
  Delivery delivery = Delivery::TEXTS;
  int refuseBlock = -1;  // the callback refuses this block (0 is the first), or none
};

struct RunResult {
  // Appended under the engine lock: every text of the text callback, every
  // block of the block callback as it came, and the primes of each block.
  std::vector<std::string> texts;
  std::vector<std::string> blocks;
  std::vector<uint32_t> blockPrimes;
  // The newest prime of each block where the block says it lies, and
  // whether the block said it holds lines.
  std::vector<std::string> blockNewest;
  std::vector<int> blockLines;
  uint32_t handedOut = 0, tested = 0, primes = 0;
  int fit = -1, aborted = -1, error = -1, overflow = -1;
};

RunResult RunFast(const FastSetup& setup);

// The primes a run delivered in setup's form are exactly primes, in order:
// the texts one by one; the blocks as whole lines, each block its own count
// of them, all of them joined the primes' lines; or each newest block the
// last prime of the primes its block and the blocks before it delivered.
::testing::AssertionResult DeliveredExactly(const RunResult& run, Delivery delivery,
                                            const std::vector<std::string>& primes);

// The block callback the runs set, for tests that run the engine themselves:
// data is a RunResult.
int CollectBlock(const PrimeBlock* block, void* data);
