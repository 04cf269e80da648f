#include "engine/fast/segment_result.h"

#include <cstdlib>

#include "words/mw_decimal.h"

namespace {

// Grows *array to hold at least needed elements of size bytes each.
bool Reserve(void** array, size_t* capacity, size_t needed, size_t size) {
  if (needed <= *capacity) return true;
  size_t grown = *capacity < 64 ? 64 : *capacity * 2;
  if (grown < needed) grown = needed;
  void* moved = std::realloc(*array, grown * size);
  if (!moved) return false;
  *array = moved;
  *capacity = grown;
  return true;
}

}  // namespace

void SegmentResultClear(SegmentResult* result) {
  result->candidates = 0;
  result->primeCount = 0;
  result->textBytes = 0;
}

void SegmentResultRelease(SegmentResult* result) {
  std::free(result->primeIndex);
  std::free(result->texts);
  *result = SegmentResult{};
}

int SegmentResultAddPrime(SegmentResult* result, uint32_t index, const uint64_t* value, int words) {
  size_t indexCapacity = result->indexCapacity;
  void* indexArray = result->primeIndex;
  if (!Reserve(&indexArray, &indexCapacity, result->primeCount + 1, sizeof(uint32_t))) return 0;
  result->primeIndex = static_cast<uint32_t*>(indexArray);
  result->indexCapacity = static_cast<uint32_t>(indexCapacity);
  if (value) {
    void* textArray = result->texts;
    if (!Reserve(&textArray, &result->textCapacity, result->textBytes + MW_DECIMAL_CHARS, 1)) {
      return 0;
    }
    result->texts = static_cast<char*>(textArray);
    result->textBytes += mw_to_decimal(result->texts + result->textBytes, value, words) + 1;
  }
  result->primeIndex[result->primeCount++] = index;
  return 1;
}
