/*
 * Finds the primes of a range by driving WheelSegments and trimming each result to the range.
 * Start resets the run state; Next then hands over the sieving primes due by the segment's last
 * number, from the caller's table first and a feed after it, sieves, and masks the range's ends.
 * Count, ForEachPrime, LastPrime and CopyPrimes read the shared segment buffer and m_extra, so
 * they describe only the latest segment. Running short of memory ends the run with m_failed set.
 */
#include "engine/wheel/wheel_sieve.h"

#include <algorithm>
#include <new>

#include "engine/wheel/bit_count.h"
#include "engine/wheel/presieve.h"
#include "engine/wheel/sieving_prime_feed.h"
#include "engine/wheel/sieving_prime_table.h"

namespace {

// The small primes' blocks: 32 KiB, within the first-level data cache of
// the processors at hand (32 to 48 KiB).
constexpr uint32_t BLOCK_BYTES = 1u << 15;

}  // namespace

WheelSieve::WheelSieve(uint32_t segmentShift) : m_segmentShift(segmentShift) {}
// Defined here because the header only forward declares SievingPrimeFeed, and unique_ptr needs the
// complete type to delete it.
WheelSieve::~WheelSieve() = default;

bool WheelSieve::Allocate() {
  try {
    if (!m_segments) {
      const uint32_t block = (1u << m_segmentShift) < BLOCK_BYTES ? 1u << m_segmentShift : BLOCK_BYTES;
      m_segments.reset(new WheelSegments(m_segmentShift, block));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WheelSieve::Start(uint64_t first, uint64_t last, uint32_t step, const SievingPrimeTable* table) {
  m_running = false;
  m_failed = false;
  m_segmentBytes = 0;
  m_extraCount = 0;
  if (!Allocate()) {
    m_failed = true;
    return false;
  }
  m_first = first;
  m_last = last;
  m_lastByte = last / 30;
  m_oddOnly = step == 2 && (first & 1) != 0;
  m_evenOnly = step == 2 && (first & 1) == 0;
  m_table = table;
  m_tableAt = 0;
  m_feedStarted = false;
  m_feedDone = false;
  try {
    m_segments->Reset(first / 30, m_lastByte, SievingPrimeBound(last));
  } catch (const std::bad_alloc&) {
    m_failed = true;
    return false;
  }
  m_running = true;
  return true;
}

void WheelSieve::AddSievingPrimes(uint64_t top) {
  const uint64_t limit = SievingPrimeBound(top);
  if (limit <= PRESIEVE_LARGEST_PRIME) return;
  const uint32_t* primes;
  size_t count;
  if (m_table) {
    const std::vector<uint32_t>& table = m_table->Primes();
    const size_t due = static_cast<size_t>(std::upper_bound(table.begin() + m_tableAt, table.end(), limit) -
                                           table.begin());
    m_segments->Add(table.data() + m_tableAt, due - m_tableAt);
    m_tableAt = due;
    if (limit <= m_table->Bound()) return;
  }
  if (!m_feedStarted) {
    // Made on first use: with a table that reaches sqrt(last) there is none.
    if (!m_feed) m_feed.reset(new SievingPrimeFeed);
    // Resumes right after the table's bound, so no prime is added twice or skipped; widening comes
    // first because 2^32 - 1 plus 1 would wrap to 0.
    m_feed->Rewind(m_table ? uint64_t(m_table->Bound()) + 1 : 0);
    m_feedStarted = true;
  }
  while (!m_feedDone) {
    if (!m_feed->Peek(limit, &primes, &count)) {
      m_feedDone = true;
      break;
    }
    const size_t due = static_cast<size_t>(std::upper_bound(primes, primes + count, limit) - primes);
    m_segments->Add(primes, due);
    m_feed->Take(due);
    // The rest of the batch lies above limit and stays in the feed: at limit 1000, 997 is taken
    // and 1009 waits for a later segment.
    if (due < count) break;
  }
}

bool WheelSieve::Next() {
  if (!m_running) return false;
  m_extraCount = 0;
  if (m_evenOnly) {
    // The candidates are even: 2 at most, and no segment to sieve.
    m_segmentFirst = m_first;
    m_segmentLast = m_last;
    m_segmentBytes = 0;
    if (m_first <= 2 && m_last >= 2) m_extra[m_extraCount++] = 2;
    m_running = false;
    return true;
  }
  const uint64_t byte = m_segments->NextStart();
  const uint32_t bytes = m_segments->NextBytes();
  const uint64_t lastByte = byte + bytes - 1;
  m_segmentFirst = byte == m_first / 30 ? m_first : byte * 30;
  // The run's last byte takes m_last itself: 2^64 - 1 has residue 15 in its byte, so adding 29
  // there would wrap.
  m_segmentLast = lastByte == m_lastByte ? m_last : lastByte * 30 + 29;
  try {
    AddSievingPrimes(m_segmentLast);
    m_segments->SieveNext();
  } catch (const std::bad_alloc&) {
    m_failed = true;
    m_running = false;
    return false;
  }
  uint8_t* bits = m_segments->Bytes();
  // For a range of 100 to 110 both masks act on byte 3 and leave residues 11 to 19: 101, 103, 107
  // and 109.
  if (m_segmentFirst == m_first) bits[0] &= Wheel30MaskFrom(static_cast<uint32_t>(m_first % 30));
  if (lastByte == m_lastByte) bits[bytes - 1] &= Wheel30MaskThrough(static_cast<uint32_t>(m_last % 30));
  m_segmentByte = byte;
  m_segmentBytes = bytes;
  if (byte == 0) {
    static const uint8_t wheelPrimes[3] = {2, 3, 5};
    for (uint8_t p : wheelPrimes) {
      if (p >= m_first && p <= m_last && !(m_oddOnly && p == 2)) m_extra[m_extraCount++] = p;
    }
  }
  if (m_segments->Finished()) m_running = false;
  return true;
}

uint64_t WheelSieve::Count() const {
  uint64_t count = m_extraCount;
  // Rounding up to whole words adds nothing to the count, as the bytes past the segment are zero.
  if (m_segmentBytes) count += CountSetBits(m_segments->Bytes(), (m_segmentBytes + 7) / 8);
  return count;
}

bool WheelSieve::LastPrime(uint64_t* p) const {
  // A set bit's number is at least 7, so 2, 3 and 5 in m_extra matter only when no bit is set.
  if (m_segmentBytes && LastWheelNumber(m_segments->Bytes(), m_segmentBytes, m_segmentByte, p)) return true;
  if (m_extraCount == 0) return false;
  *p = m_extra[m_extraCount - 1];
  return true;
}

uint64_t WheelSieve::CopyPrimes(uint64_t* out) const {
  uint64_t* at = out;
  ForEachPrime([&at](uint64_t p) { *at++ = p; });
  return static_cast<uint64_t>(at - out);
}
