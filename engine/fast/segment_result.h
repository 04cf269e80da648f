// What a worker of the search's fast path found in one segment: the
// positions of its primes and, with ordered delivery, their decimal texts,
// kept until every smaller segment has been counted.
#pragma once

#include <cstddef>
#include <cstdint>

// A plain record, zero-filled when unused; its arrays grow on demand and are
// kept from segment to segment. Not thread-safe: one worker fills it, the
// engine lock hands it to the thread that delivers it.
struct SegmentResult {
  uint32_t candidates;    // decided in the segment (0 for negative ones)
  uint32_t primeCount;
  uint32_t* primeIndex;   // position of each prime in the segment, ascending
  uint32_t indexCapacity;
  char* texts;            // the primes' texts one after another, each NUL-terminated
  size_t textBytes;
  size_t textCapacity;
};

// Empties result for the next segment; keeps its arrays.
void SegmentResultClear(SegmentResult* result);

// Frees the arrays and zero-fills result.
void SegmentResultRelease(SegmentResult* result);

// Appends the prime at position index (above every position added since the
// last clear) and, when value is not null, its decimal text (value has
// words words, at most MW_MAX_WORDS). Returns 0, adding nothing, when
// memory is short.
int SegmentResultAddPrime(SegmentResult* result, uint32_t index, const uint64_t* value, int words);
