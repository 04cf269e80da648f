// The test of a segment's sieve survivors on a batch kernel family (see
// words/mw_kernels.h), eight candidates at a time: first the strong test to
// base 2 of eight survivors at once, two such groups interleaved where the
// digit count allows (words/batch/wb_batch.h), the last group of the segment
// padded;
// then the Miller-Rabin rounds of those that pass, eight (candidate, round)
// pairs at once in the order the test of one candidate at a time takes
// them. The bases are drawn from the source given (the worker's bn_rand16)
// exactly as mw_is_prime draws them, candidate by candidate and round by
// round; the draws of rounds found not needed (a round failed before them)
// go back to the rounds after (CDrawReplay). Those whose rounds all pass
// take the strong Lucas test, eight at a time (it draws nothing). So each
// candidate gets the bases, and the verdict, that mw_is_prime gives it.
//
// Only for survivors that are not decided exactly: the segment's first
// candidate lies at or above the exact bound.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/fast/draw_replay.h"
#include "engine/fast/segment_result.h"
#include "words/batch/wb_batch.h"

struct SegmentTask;

// Candidates per segment above 2^64 on a batch family. With tests this much
// faster, the sieve's cost per segment (a residue per sieving prime) weighs
// more: against the 8192 to 16384 of the test one candidate at a time, this
// took 6 to 25 % off a one-thread search at 256 to 1024 bits (zentrovar-cli
// search --count 2000000 --none from 2^255, 2^511, 2^767; at 2^1023 32768
// did as well).
constexpr uint32_t BATCH_SEGMENT_LENGTH = 65536;

class CBatchSurvivors {
 public:
  // On an available back end, the bases drawn from random (the search: the
  // worker's bn_rand16). Made and used on one thread only.
  CBatchSurvivors(WbBackEnd backEnd, MwRandomSource random);
  ~CBatchSurvivors();
  CBatchSurvivors(const CBatchSurvivors&) = delete;
  CBatchSurvivors& operator=(const CBatchSurvivors&) = delete;

  // 0 when memory is short.
  int IsReady() const { return m_context && m_secondContext && m_workspace ? 1 : 0; }

  // Decides the candidates of segment whose composite mark is 0 (rounds
  // Miller-Rabin rounds after base 2) and adds its primes to result in
  // ascending order, in the result's form. A stop or an error (either flag
  // set) ends it between two groups; the result is then incomplete and the
  // owner counts nothing more. Returns 0 when memory is short.
  int Decide(const SegmentTask& segment, const uint8_t* composite, int rounds,
             SegmentResult* result, const std::atomic<int32_t>* stop,
             const std::atomic<int32_t>* error);

 private:
  // Up to WB_LANES candidates and their bases, one a lane.
  struct Lanes {
    uint64_t value[WB_LANES][MW_MAX_WORDS];
    uint64_t base[WB_LANES][MW_MAX_WORDS];
    const uint64_t* values[WB_LANES];
    const uint64_t* bases[WB_LANES];
    int words;  // the most of any lane
  };

  void TestBaseTwo(Lanes* lanes, const int* count, unsigned* pass);
  int TestRounds(const SegmentTask& segment, int rounds, SegmentResult* result,
                 const std::atomic<int32_t>* stop, const std::atomic<int32_t>* error);
  int TestLucas(const SegmentTask& segment, SegmentResult* result,
                const std::atomic<int32_t>* stop, const std::atomic<int32_t>* error);

  WbBackEnd m_backEnd;
  WbContext* m_context;
  WbContext* m_secondContext;  // the second group of the base-2 tests
  WbWorkspace* m_workspace;
  // The survivors that passed base 2 and wait for their rounds: their
  // positions. Passing is rare (about one survivor in twenty at 1024 bits);
  // a full list has its rounds run at once.
  static constexpr uint32_t PASSED_CAPACITY = 256;
  uint32_t m_passed[PASSED_CAPACITY];
  uint32_t m_passedCount = 0;
  // Of those, the ones whose rounds all passed: they wait for the strong
  // Lucas test.
  uint32_t m_probable[PASSED_CAPACITY];
  uint32_t m_probableCount = 0;
  CDrawReplay m_draws;
};
