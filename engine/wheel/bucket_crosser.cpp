#include "engine/wheel/bucket_crosser.h"

#include <cstring>

#include "engine/wheel/wheel_geometry.h"

namespace {

constexpr uint32_t BUCKETS_PER_SLAB = 64;

}  // namespace

BucketCrosser::BucketCrosser() : m_none(new Bucket) {
  m_empty = reinterpret_cast<Entry*>(reinterpret_cast<char*>(m_none.get()) + LINK_OFFSET);
}

void BucketCrosser::Reset(uint32_t segmentShift, uint64_t firstByte, uint64_t lastByte, uint32_t largestPrime) {
  for (Entry*& list : m_lists) Release(list);
  // A step moves at most q * 10 + 10 bytes (the widest gap of the modulo
  // 210 wheel is 10); a first multiple p k, with k at most 10 past
  // ceil(low / p), lies less than 11 p numbers past the segment's first.
  const uint64_t reach = (uint64_t(largestPrime / 30) * 11 + 11) >> segmentShift;
  uint32_t slots = 2;
  while (slots < reach + 2) slots *= 2;
  m_lists.assign(slots, m_empty);
  m_ringMask = slots - 1;
  m_shift = segmentShift;
  m_current = 0;
  m_segmentStart = firstByte;
  m_lastByte = lastByte;
}

BucketCrosser::Entry* BucketCrosser::Grow(Entry* full) {
  if (!m_free) {
    m_slabs.emplace_back(new Bucket[BUCKETS_PER_SLAB]);
    Bucket* slab = m_slabs.back().get();
    for (uint32_t i = 0; i < BUCKETS_PER_SLAB; ++i) {
      slab[i].previous = m_free;
      m_free = &slab[i];
    }
  }
  Bucket* bucket = m_free;
  m_free = bucket->previous;
  bucket->previous = full == m_empty ? nullptr : BucketOf(full);
  return bucket->entries;
}

void BucketCrosser::Release(Entry*& list) {
  if (list == m_empty) return;
  Bucket* bucket = BucketOf(list);
  while (bucket) {
    Bucket* previous = bucket->previous;
    bucket->previous = m_free;
    m_free = bucket;
    bucket = previous;
  }
  list = m_empty;
}

void BucketCrosser::Cross(uint8_t* segment, uint32_t bytes) {
  // The segments' usual shifts fixed at compile time: the loop then keeps
  // every value it needs in registers.
  switch (m_shift) {
    case 18:
      CrossWith<18>(segment, bytes);
      break;
    case 19:
      CrossWith<19>(segment, bytes);
      break;
    default:
      CrossWith<0>(segment, bytes);
  }
}

template <uint32_t FixedShift>
void BucketCrosser::CrossWith(uint8_t* segment, uint32_t bytes) {
  const WheelStep* steps = WHEEL210.steps;
  // Locals: the byte stores into the segment may alias any member, which
  // would be read again after each of them.
  Entry** const lists = m_lists.data();
  const uint32_t current = m_current;
  const uint32_t ringMask = m_ringMask;
  const uint32_t shift = FixedShift != 0 ? FixedShift : m_shift;
  const uint32_t within = (1u << shift) - 1;
  Entry* const empty = m_empty;
  // Offsets past this are past lastByte.
  const uint64_t room = m_lastByte - m_segmentStart;
  Entry* list = lists[current];
  lists[current] = empty;
  if (list != empty) {
    // The newest bucket up to the list's next free entry, then the full ones.
    const Entry* end = list;
    for (Bucket* bucket = BucketOf(list); bucket; bucket = bucket->previous) {
      for (const Entry* entry = bucket->entries; entry < end; ++entry) {
        // A bucket's entries were written a ring's turn ago, long out of
        // the caches, and the processor's prefetch stops at each page.
        __builtin_prefetch(reinterpret_cast<const char*>(entry) + 1024, 0, 0);
        const uint32_t q = entry->q;
        uint32_t offset = entry->packed >> 9;
        uint32_t index = entry->packed & 511;
        do {
          const WheelStep& step = steps[index];
          segment[offset] &= step.mask;
          offset += q * step.dq + step.dc;
          index = step.next;
        } while (offset < bytes);
        if (offset > room) continue;
        Entry** const slot = &lists[(current + (offset >> shift)) & ringMask];
        Entry* at = *slot;
        if (AtLink(at)) at = Grow(at);
        // One 64-bit store: q, then the packed offset and index.
        const uint64_t word = uint64_t((offset & within) << 9 | index) << 32 | q;
        std::memcpy(at, &word, sizeof word);
        *slot = at + 1;
        // The list's next line, long before it is written: a ring of lists
        // writes to as many places at once, too many for the processor's
        // own prefetch.
        __builtin_prefetch(reinterpret_cast<const char*>(at) + 72, 1, 3);
      }
      end = bucket->previous ? bucket->previous->entries + ENTRIES : nullptr;
    }
    Release(list);
  }
  m_current = (current + 1) & ringMask;
  m_segmentStart += uint64_t(1) << shift;
}
