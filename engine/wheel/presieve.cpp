#include "engine/wheel/presieve.h"

#include <cstring>

#include "engine/wheel/presieve_kernels.h"
#include "engine/wheel/wheel_geometry.h"

namespace {

// Fill combines the patterns in spans of this many bytes: the patterns are
// this much longer than their periods.
constexpr uint32_t PATTERN_SPAN = 8192;

// Groups (at most PRESIEVE_MOST_SOURCES: one pass of the combination)
// whose periods (157 x 163 = 25591 bytes the longest, 174 KB in
// all) keep the patterns in the second-level cache beside a segment.
// Measured: pre-sieving up to 163 rather than 89 takes 4 to 8% off a count
// below 3 x 10^9 or near 10^15.
const std::vector<std::vector<uint32_t>>& PatternGroups() {
  static const std::vector<std::vector<uint32_t>> groups = {
      {7, 11, 13, 17}, {19, 23, 29}, {31, 37}, {41, 43}, {47, 53}, {59, 61}, {67, 71}, {73, 79}, {83, 89}, {97, 101}, {103, 107}, {109, 113}, {127, 131}, {137, 139}, {149, 151}, {157, 163}};
  return groups;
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
    pattern.bytes.assign(pattern.period + PATTERN_SPAN, 0xFF);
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
  const PresieveCombineKernel combine = PresieveCombine();
  for (uint32_t at = 0; at < bytes; at += PATTERN_SPAN) {
    const uint32_t n = bytes - at < PATTERN_SPAN ? bytes - at : PATTERN_SPAN;
    const uint8_t* sources[PRESIEVE_MOST_SOURCES];
    int k = 0;
    for (const Pattern& pattern : m_patterns) sources[k++] = pattern.bytes.data() + (firstByte + at) % pattern.period;
    combine(block + at, sources, k, n);
  }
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
