#include "engine/wheel/wheel_segments.h"

#include <cstring>

#include "engine/wheel/presieve.h"
#include "engine/wheel/quotient_kernels.h"
#include "engine/wheel/wheel_geometry.h"

WheelSegments::WheelSegments(uint32_t segmentShift, uint32_t blockBytes)
    : m_presieve(Presieve::Shared()),
      m_shift(segmentShift),
      m_blockBytes(blockBytes),
      // Measured (bench/README.md, zentrovar-wheel-bench): the blocks gain
      // for primes up to an eighth of their length (eight turns in a
      // block), the buckets from four segments' length on (with the medium
      // primes grouped by wheel position a visit costs them less than a
      // bucket's entry up to there).
      m_smallBelow(blockBytes / 8),
      m_mediumBelow((1u << segmentShift) * 4),
      m_bytes(new uint8_t[(size_t(1) << segmentShift) + 8]) {}

void WheelSegments::Reset(uint64_t firstByte, uint64_t lastByte, uint32_t largestPrime) {
  m_nextStart = firstByte;
  m_lastByte = lastByte;
  m_small.Clear();
  m_medium.Clear();
  // With 2^18-byte segments the limit is 524288: a run with largestPrime 100000 skips the bucket
  // setup, and SieveNext may then shorten its segments.
  m_buckets = largestPrime >= m_mediumBelow;
  if (m_buckets) m_large.Reset(m_shift, firstByte, lastByte, largestPrime);
}

uint32_t WheelSegments::NextBytes() const {
  const uint64_t left = m_lastByte - m_nextStart + 1;
  const uint32_t whole = 1u << m_shift;
  return left < whole ? static_cast<uint32_t>(left) : whole;
}

void WheelSegments::Add(const uint32_t* primes, size_t count) {
  const uint64_t low = m_nextStart * 30;
  uint64_t byte;
  uint32_t position;
  size_t i = 0;
  for (; i < count && primes[i] < m_mediumBelow; ++i) {
    const uint32_t p = primes[i];
    if (!FirstMultiple(WHEEL30, p, low, &byte, &position)) continue;
    if (p < m_smallBelow) {
      m_small.Add(p, static_cast<uint32_t>(byte - m_nextStart), position);
    } else {
      m_medium.Add(p, static_cast<uint32_t>(byte - m_nextStart), position);
    }
  }
  for (; i < count && primes[i] < QUOTIENT_LEAST_PRIME; ++i) {
    const uint32_t p = primes[i];
    if (FirstMultiple(WHEEL210, p, low, &byte, &position)) m_large.Add(p, byte - m_nextStart, position);
  }
  // The rest (near 10^18 and above nearly every sieving prime, each started
  // at every run's start) by their quotients in batches.
  const CeilQuotientKernel quotients = CeilQuotients();
  constexpr size_t BATCH = 256;
  uint64_t k[BATCH];
  while (i < count) {
    const size_t n = count - i < BATCH ? count - i : BATCH;
    quotients(low, primes + i, n, k);
    for (size_t j = 0; j < n; ++j) {
      const uint32_t p = primes[i + j];
      if (FirstMultipleFrom(WHEEL210, p, k[j], &byte, &position)) m_large.Add(p, byte - m_nextStart, position);
    }
    i += n;
  }
}

uint32_t WheelSegments::SieveNext(uint32_t maxBytes) {
  const uint32_t whole = NextBytes();
  const uint32_t bytes = !m_buckets && maxBytes < whole ? maxBytes : whole;
  uint8_t* segment = m_bytes.get();
  for (uint32_t at = 0; at < bytes; at += m_blockBytes) {
    const uint32_t n = bytes - at < m_blockBytes ? bytes - at : m_blockBytes;
    m_presieve.Fill(segment + at, m_nextStart + at, n);
    m_small.Cross(segment + at, n);
  }
  // Must follow the whole block loop: Fill writes each block afresh and would undo crossings made
  // ahead of it.
  m_medium.Cross(segment, bytes);
  if (m_buckets) m_large.Cross(segment, bytes);
  std::memset(segment + bytes, 0, 8);
  m_nextStart += bytes;
  return bytes;
}
