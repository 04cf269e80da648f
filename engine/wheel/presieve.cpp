#include "engine/wheel/presieve.h"

#include <cstring>

#include "engine/wheel/wheel_geometry.h"

namespace {

// Groups whose periods (7 x 11 x 13 x 17 = 17017 bytes the longest) keep the
// patterns together in the second-level cache beside a segment.
const std::vector<std::vector<uint32_t>>& PatternGroups() {
  static const std::vector<std::vector<uint32_t>> groups = {
      {7, 11, 13, 17}, {19, 23, 29}, {31, 37}, {41, 43}, {47, 53}, {59, 61}, {67, 71}, {73, 79}, {83, 89}};
  return groups;
}

// dst[i] = the AND of the n (1 to 4) sources at i, for i below bytes; with
// assign false, dst[i] is ANDed with it.
void CombineSources(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes, bool assign) {
  const uint8_t* a = src[0];
  const uint8_t* b = n > 1 ? src[1] : a;
  const uint8_t* c = n > 2 ? src[2] : a;
  const uint8_t* d = n > 3 ? src[3] : a;
  if (assign) {
    for (uint32_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(a[i] & b[i] & c[i] & d[i]);
  } else {
    for (uint32_t i = 0; i < bytes; ++i) dst[i] &= static_cast<uint8_t>(a[i] & b[i] & c[i] & d[i]);
  }
}

}  // namespace

const Presieve& Presieve::Shared() {
  static const Presieve shared;
  return shared;
}

Presieve::Presieve() {
  for (const std::vector<uint32_t>& group : PatternGroups()) {
    Pattern pattern;
    pattern.period = 1;
    for (uint32_t p : group) pattern.period *= p;
    pattern.bytes.assign(pattern.period + PRESIEVE_MAX_BLOCK, 0xFF);
    const uint64_t numbers = uint64_t(30) * pattern.bytes.size();
    for (uint32_t p : group) {
      // The odd multiples of p; those of 3 and 5 have no bit.
      for (uint64_t n = p; n < numbers; n += 2 * p) {
        const uint8_t bit = WHEEL30_BITS.bit[n % 30];
        if (bit != 0xFF) pattern.bytes[n / 30] = static_cast<uint8_t>(pattern.bytes[n / 30] & ~(1u << bit));
      }
    }
    m_patterns.push_back(std::move(pattern));
  }
}

void Presieve::Fill(uint8_t* block, uint64_t firstByte, uint32_t bytes) const {
  const uint8_t* sources[4];
  int n = 0;
  bool assign = true;
  for (const Pattern& pattern : m_patterns) {
    sources[n++] = pattern.bytes.data() + firstByte % pattern.period;
    if (n == 4) {
      CombineSources(block, sources, n, bytes, assign);
      assign = false;
      n = 0;
    }
  }
  if (n > 0) CombineSources(block, sources, n, bytes, assign);
  // The pattern primes are no multiples of smaller ones: put them back,
  // and take out 1.
  if (firstByte > PRESIEVE_LARGEST_PRIME / 30) return;
  for (const std::vector<uint32_t>& group : PatternGroups()) {
    for (uint32_t p : group) {
      const uint64_t at = p / 30;
      if (at >= firstByte && at - firstByte < bytes) {
        block[at - firstByte] = static_cast<uint8_t>(block[at - firstByte] | (1u << WHEEL30_BITS.bit[p % 30]));
      }
    }
  }
  if (firstByte == 0 && bytes > 0) block[0] = static_cast<uint8_t>(block[0] & ~1u);
}
