
/*
 * Walks a range of 64-bit numbers in ascending pieces and reports the primes of each. Start sets
 * up the run. Each Next call then undoes the previous piece's cut, sieves another segment only
 * when the current one is used up, and masks the buffer in place down to the numbers asked for.
 * The readers (Count, ForEachPrime, LastPrime, CopyPrimes) see that masked buffer plus m_extra, so
 * their results hold only until the next call that changes the piece.
 */
#include "engine/wheel/wheel_sieve.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <unistd.h>

#include "engine/wheel/bit_count.h"
#include "engine/wheel/presieve.h"
#include "engine/wheel/sieving_prime_feed.h"
#include "engine/wheel/sieving_prime_table.h"

namespace {

// The small primes' blocks: 32 KiB, within the first-level data cache of
// the processors at hand (32 to 48 KiB).
constexpr uint32_t BLOCK_BYTES = 1u << 15;

}  // namespace

uint32_t WheelSieve::CacheSegmentShift(uint32_t sharers) {
  static const uint32_t alone = [] {
    const long bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
    if (bytes <= 0) return SEGMENT_SHIFT;
    // Ends at the largest s up to 20 with 2^(s+1) <= bytes: for 1 MiB (2^20) the test still passes
    // at s = 18, giving 19, or 512 KiB.
    uint32_t s = 15;
    while (s < 20 && (long(1) << (s + 2)) <= bytes) ++s;
    return s;
  }();
  uint32_t shift = alone;
  // Two or three sharers take one off the shift, four to seven take two: 19 becomes 18, then 17.
  for (uint32_t share = 2; share <= sharers && shift > 15; share *= 2) --shift;
  return shift;
}

WheelSieve::WheelSieve(uint32_t segmentShift)
    : m_segmentShift(segmentShift != 0 ? segmentShift : CacheSegmentShift()) {}
WheelSieve::~WheelSieve() = default;

void WheelSieve::UseSegmentShift(uint32_t segmentShift) {
  const uint32_t shift = segmentShift != 0 ? segmentShift : CacheSegmentShift();
  if (shift == m_segmentShift) return;
  // Must come before the reset: it writes the saved bytes into the old buffer and clears m_cut,
  // which would otherwise send them into the new one.
  RestorePiece();
  m_segments.reset();
  m_segmentShift = shift;
  m_running = false;
  m_sieved = false;
  m_segmentBytes = 0;
}

bool WheelSieve::Allocate() {
  try {
    if (!m_segments) {
      // A block is never longer than the segment: shift 10 gives blocks of 1 KiB.
      const uint32_t block = (1u << m_segmentShift) < BLOCK_BYTES ? 1u << m_segmentShift : BLOCK_BYTES;
      m_segments.reset(new WheelSegments(m_segmentShift, block));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WheelSieve::Start(uint64_t first, uint64_t last, uint32_t step, const SievingPrimeTable* table) {
  RestorePiece();
  m_running = false;
  m_failed = false;
  m_sieved = false;
  // With no bytes in the piece the readers leave m_segments alone, which is null if the first
  // Allocate fails.
  m_segmentBytes = 0;
  m_extraCount = 0;
  if (!Allocate()) {
    m_failed = true;
    return false;
  }
  m_first = first;
  m_last = last;
  m_nextNumber = first;
  m_lastByte = last / 30;
  // Every bit stands for an odd number, so an odd first needs no change to the bits; only 2 has to
  // be left out.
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

// Adds the primes up to top's bound that earlier segments did not need. m_tableAt and the feed's
// own position carry over between calls, so no prime is added twice.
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
    // The feed takes up right after the table's bound, so the two sources neither overlap nor
    // leave a gap.
    m_feed->Rewind(m_table ? uint64_t(m_table->Bound()) + 1 : 0);
    m_feedStarted = true;
  }
  while (!m_feedDone) {
    if (!m_feed->Peek(limit, &primes, &count)) {
      m_feedDone = true;
      break;
    }
    // A batch may reach past limit. Only the due primes are taken; the rest stay in the feed for a
    // later segment.
    const size_t due = static_cast<size_t>(std::upper_bound(primes, primes + count, limit) - primes);
    m_segments->Add(primes, due);
    m_feed->Take(due);
    if (due < count) break;
  }
}

bool WheelSieve::SieveSegment() {
  const uint64_t byte = m_segments->NextStart();
  const uint32_t bytes = m_segments->NextBytes();
  const uint64_t lastByte = byte + bytes - 1;
  m_sievedFirst = byte == m_first / 30 ? m_first : byte * 30;
  // The run's last byte is handled apart because its 30b + 29 can overflow: 2^64 - 1 is 15 modulo
  // 30, so that byte's residue 29 lies beyond 64 bits.
  m_sievedLast = lastByte == m_lastByte ? m_last : lastByte * 30 + 29;
  try {
    // Before SieveNext, which moves the start that Add computes first multiples from; a prime
    // added later would miss its multiples in this segment.
    AddSievingPrimes(m_sievedLast);
    m_segments->SieveNext();
  } catch (const std::bad_alloc&) {
    m_failed = true;
    m_running = false;
    m_sieved = false;
    return false;
  }
  uint8_t* bits = m_segments->Bytes();
  // For first = 100 the residue is 10: bits 2 to 7 stay (101 to 119) and 91 and 97 go.
  if (m_sievedFirst == m_first) bits[0] &= Wheel30MaskFrom(static_cast<uint32_t>(m_first % 30));
  if (lastByte == m_lastByte) bits[bytes - 1] &= Wheel30MaskThrough(static_cast<uint32_t>(m_last % 30));
  m_sievedByte = byte;
  m_sievedBytes = bytes;
  m_sieved = true;
  return true;
}

// With the segment at byte 0, the piece 100 to 200 covers bytes 3 to 6. Its readers load whole
// words, here bytes 3 to 10, so the bytes after 6 must be zero.
void WheelSieve::CutPiece(uint64_t from, uint64_t to) {
  const uint32_t first = static_cast<uint32_t>(from / 30 - m_sievedByte);
  const uint32_t last = static_cast<uint32_t>(to / 30 - m_sievedByte);
  m_pieceOffset = first;
  m_segmentByte = m_sievedByte + first;
  m_segmentBytes = last - first + 1;
  if (from == m_sievedFirst && to == m_sievedLast) return;  // the whole segment: padded already
  // The buffer holds 8 bytes past the segment, so the 8 from the last
  // byte on are inside it.
  uint8_t* bits = m_segments->Bytes();
  m_cut = true;
  m_cutFirst = first;
  m_cutLast = last;
  // Both saves come before either mask, since first and last can be the same byte.
  m_savedFirst = bits[first];
  std::memcpy(m_savedLast, bits + last, 8);
  bits[first] &= Wheel30MaskFrom(static_cast<uint32_t>(from % 30));
  bits[last] &= Wheel30MaskThrough(static_cast<uint32_t>(to % 30));
  std::memset(bits + last + 1, 0, 7);
}

// The next piece may begin in the very byte where this one ended, so the bits cut away have to
// return before it is read.
void WheelSieve::RestorePiece() {
  if (!m_cut) return;
  uint8_t* bits = m_segments->Bytes();
  std::memcpy(bits + m_cutLast, m_savedLast, 8);
  bits[m_cutFirst] = m_savedFirst;
  m_cut = false;
}

bool WheelSieve::Next(uint64_t through) {
  if (!m_running) return false;
  RestorePiece();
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
  if (!m_sieved || m_nextNumber > m_sievedLast) {
    if (!SieveSegment()) return false;
  }
  const uint64_t from = m_nextNumber;
  const uint64_t to = through < m_sievedLast ? through : m_sievedLast;
  m_segmentFirst = from;
  m_segmentLast = to;
  CutPiece(from, to);
  // 2, 3 and 5 have no bit and lie in byte 0, so only pieces of the segment starting there can
  // report them.
  if (m_sievedByte == 0) {
    static const uint8_t wheelPrimes[3] = {2, 3, 5};
    for (uint8_t p : wheelPrimes) {
      if (p >= from && p <= to && !(m_oddOnly && p == 2)) m_extra[m_extraCount++] = p;
    }
  }
  // Tested before adding one: with last = 2^64 - 1, to + 1 would wrap to 0.
  if (to == m_last) {
    m_running = false;
  } else {
    m_nextNumber = to + 1;
  }
  return true;
}

uint64_t WheelSieve::Count() const {
  uint64_t count = m_extraCount;
  // Rounded up to words; the zero padding adds nothing to the count.
  if (m_segmentBytes) count += CountSetBits(PieceBits(), (m_segmentBytes + 7) / 8);
  return count;
}

bool WheelSieve::LastPrime(uint64_t* p) const {
  // Bits first: the smallest prime with a bit is 7, above anything in m_extra.
  if (m_segmentBytes && LastWheelNumber(PieceBits(), m_segmentBytes, m_segmentByte, p)) return true;
  if (m_extraCount == 0) return false;
  *p = m_extra[m_extraCount - 1];
  return true;
}

// out must have room for Count() numbers; nothing here checks it.
uint64_t WheelSieve::CopyPrimes(uint64_t* out) const {
  uint64_t* at = out;
  ForEachPrime([&at](uint64_t p) { *at++ = p; });
  return static_cast<uint64_t>(at - out);
}
