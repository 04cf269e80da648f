#include "engine/wheel/sieving_prime_feed.h"

#include "engine/wheel/base_primes.h"
#include "engine/wheel/bit_count.h"
#include "engine/wheel/presieve.h"
#include "engine/wheel/wheel_bits.h"

namespace {

// The byte of 2^32 - 1: the feed's numbers end there.
constexpr uint64_t FEED_LAST_BYTE = 0xFFFFFFFFull / 30;
// 2^32 - 1 = 30 FEED_LAST_BYTE + 15.
constexpr uint32_t FEED_LAST_RESIDUE = 0xFFFFFFFFull % 30;

// Segments and blocks as the main sieve's: measured, smaller segments of
// the feed's own took half as long again to reach 2^32 (its primes to 2^16
// cross a small segment less than once).
constexpr uint32_t FEED_SEGMENT_SHIFT = 18;
constexpr uint32_t FEED_BLOCK_BYTES = 1u << 15;  // as WheelSieve's

// The shortest stretch the feed sieves: below it the set-up of a stretch
// outweighs its sieving.
constexpr uint32_t FEED_LEAST_BYTES = 1024;

}  // namespace

SievingPrimeFeed::SievingPrimeFeed() : m_segments(FEED_SEGMENT_SHIFT, FEED_BLOCK_BYTES) { Rewind(); }

void SievingPrimeFeed::Rewind(uint64_t from) {
  m_from = from > PRESIEVE_LARGEST_PRIME ? from : PRESIEVE_LARGEST_PRIME + 1;
  m_segments.Reset(m_from / 30, FEED_LAST_BYTE, 1u << 16);
  m_primes.clear();
  m_at = 0;
  const std::vector<uint32_t>& base = BasePrimes();
  m_nextBase = 0;
  while (base[m_nextBase] <= PRESIEVE_LARGEST_PRIME) ++m_nextBase;
}

bool SievingPrimeFeed::Peek(uint64_t upTo, const uint32_t** primes, size_t* count) {
  while (m_at == m_primes.size()) {
    if (!Refill(upTo)) return false;
  }
  *primes = m_primes.data() + m_at;
  *count = m_primes.size() - m_at;
  return true;
}

bool SievingPrimeFeed::Refill(uint64_t upTo) {
  if (m_segments.Finished()) return false;
  const std::vector<uint32_t>& base = BasePrimes();
  const uint64_t first = m_segments.NextStart();
  uint32_t bytes = m_segments.NextBytes();
  const uint64_t wanted = upTo / 30 >= first ? upTo / 30 - first + 1 : 1;
  if (wanted < bytes) bytes = static_cast<uint32_t>(wanted > FEED_LEAST_BYTES ? wanted : FEED_LEAST_BYTES);
  if (bytes > m_segments.NextBytes()) bytes = m_segments.NextBytes();
  const uint64_t top = (first + bytes - 1) * 30 + 29;  // below 2^33
  size_t end = m_nextBase;
  while (end < base.size() && uint64_t(base[end]) * base[end] <= top) ++end;
  m_segments.Add(base.data() + m_nextBase, end - m_nextBase);
  m_nextBase = end;
  m_segments.SieveNext(bytes);
  uint8_t* bits = m_segments.Bytes();
  if (first + bytes - 1 == FEED_LAST_BYTE) bits[bytes - 1] &= Wheel30MaskThrough(FEED_LAST_RESIDUE);
  m_primes.resize(CountSetBits(bits, (bytes + 7) / 8));
  uint32_t* out = m_primes.data();
  ForEachWheelNumber(bits, bytes, first, [&out](uint64_t n) { *out++ = static_cast<uint32_t>(n); });
  // The first stretch may start below the first prime to give (with the
  // pre-sieved primes, or inside a byte).
  m_at = 0;
  while (m_at < m_primes.size() && m_primes[m_at] < m_from) ++m_at;
  return true;
}
