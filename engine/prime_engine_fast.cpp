// The search's fast path of CPrimeEngine: segments of consecutive candidates
// handed out under the lock, sieved and tested outside it, and counted and
// delivered in hand-out order through a ring of reorder slots.
//
// Hand-out: a segment is a run of candidates under the run's stepping (the
// start itself, then every number or the odd ones), numbered in hand-out
// order. It never crosses 0 (negative candidates are handed out in segments
// of their own, decided by nobody), the wrap past 2^1024 - 1, the end value
// or the count limit, so a run hands out exactly the candidates it counts.
//
// Delivery: a worker that finishes a segment leaves its result in the
// segment's slot and takes new work at once. Whoever finishes the oldest
// outstanding segment counts it and every consecutive finished one after it,
// calling the prime callback for their primes in order, all under the lock
// (the callback's contract). The ring has a few slots per worker; a worker
// waits only when every slot is taken, that is when the oldest segment has
// been outstanding for several segments' time.
#include <cstring>
#include <new>

#include "bignum/bignum.h"
#include "engine/prime_engine.h"
#include "engine/segment_result.h"
#include "engine/segment_sieve.h"
#include "words/mw_from_bignum.h"
#include "words/mw_prime.h"

namespace {

// Reorder slots per worker: a worker waits for a free slot only when the
// oldest segment is this many segments behind.
constexpr uint32_t SLOTS_PER_WORKER = 4;

// Candidates per segment, by the start's bit length: large enough that the
// sieve's cost per segment (a residue per sieving prime) and the hand-out
// stay small beside the segment's tests (measured with
// zentrovar-engine-rate --fast: at 512 bits 16384 candidates gave a third
// more than 4096; from 2 on 15 threads 65536 took the lock half as often as
// 32768, and it was the lock's waits that held the rate), small enough that
// the first primes come soon; bounded runs shrink their last segments anyway.
uint32_t SegmentLengthFor(int bits) {
  if (bits <= 64) return 65536;
  if (bits <= 128) return 32768;
  if (bits <= 512) return 16384;
  return 8192;
}

// The odd sieving primes lie below this bound, by the start's bit length
// (measured: from 2^21 up the rates at 128 to 1024 bits differ by less than
// the noise, except 2^24 at 1024 bits). Below 2^48 the sieve proves
// primality with the primes up to the square root of a segment's largest
// candidate, whatever the bound.
uint32_t SieveLimitFor(int bits) {
  if (bits <= 48) return SMALL_PRIME_BOUND;
  if (bits <= 512) return 1u << 22;
  return SMALL_PRIME_BOUND;
}

constexpr uint32_t NO_BOUND = 0xFFFFFFFFu;

// The low 32 bits of x when x fits in them, else NO_BOUND.
uint32_t SmallOrNoBound(const BigNum* x) {
  if (bn_bit_length(x) > 32) return NO_BOUND;
  uint32_t v = x->limbs[0];
  if (x->count > 1) v |= uint32_t(x->limbs[1]) << 16;
  return v;
}

// How many candidates from a distance d (d > 0) lie ahead with the step:
// d, or ceil(d / 2). NO_BOUND when it does not fit in 32 bits.
uint32_t CandidatesWithin(uint32_t d, uint32_t step) {
  if (d == NO_BOUND) return NO_BOUND;
  return step == 1 ? d : static_cast<uint32_t>((uint64_t(d) + 1) / 2);
}

uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

}  // namespace

// A segment as its worker holds it.
struct FastSegment {
  uint64_t sequence;
  uint64_t first[MW_MAX_WORDS];  // magnitude of the first candidate
  uint32_t count;
  uint32_t step;      // 1 or 2
  int negative;       // candidates below 0: handed out, not decided
  int held;           // 1 while a segment is to be handed in
};

// The state of one TEST_FAST run. The sieve and the sizes are set before the
// workers start and only read while they run; the rest is under m_lock,
// except a slot's result, which belongs to the worker holding its segment
// until the segment is handed in.
struct FastRun {
  SegmentSieve sieve;
  uint32_t threads = 0;
  uint32_t segmentLength = 0;
  uint32_t shortestTail = 0;   // segments near a bounded run's end shrink to this
  uint64_t countLimit = 0;     // 0: none
  uint32_t slotCount = 0;
  SegmentResult* slots = nullptr;
  uint8_t* slotDone = nullptr;
  uint8_t* waitingForSlot = nullptr;  // per worker
  uint64_t nextSequence = 0;          // of the next segment handed out
  uint64_t deliverSequence = 0;       // of the oldest segment not yet counted
  uint64_t decidedHandedOut = 0;      // candidates of at least 0 handed out
  int exhausted = 0;                  // nothing left below the end or the count limit

  ~FastRun() {
    if (slots) {
      for (uint32_t k = 0; k < slotCount; ++k) SegmentResultRelease(&slots[k]);
    }
    delete[] slots;
    delete[] slotDone;
    delete[] waitingForSlot;
  }
};

int CPrimeEngine::StartFastRun(uint32_t threads, const BigNum* start) {
  ReleaseFastRun();
  FastRun* run = new (std::nothrow) FastRun;
  if (!run) return 0;
  uint32_t limit;
  uint64_t countLimit;
  {
    CriticalSectionLock hold(m_lock);
    limit = m_sieveLimit;
    countLimit = bn_compare(&m_countLimit, &BN_ZERO) != 0 ? SmallOrNoBound(&m_countLimit) : 0;
  }
  const int bits = start->sign == 1 ? bn_bit_length(start) : 1;
  if (limit == 0) limit = SieveLimitFor(bits);
  run->threads = threads;
  run->segmentLength = SegmentLengthFor(bits);
  run->shortestTail = run->segmentLength / 8;
  run->countLimit = countLimit;
  run->slotCount = SLOTS_PER_WORKER * threads + SLOTS_PER_WORKER;
  run->slots = new (std::nothrow) SegmentResult[run->slotCount]();
  run->slotDone = new (std::nothrow) uint8_t[run->slotCount]();
  run->waitingForSlot = new (std::nothrow) uint8_t[threads]();
  // The residues are taken from the start, or from 0 below a negative one
  // (the candidates from 0 on are then small words).
  uint64_t base[MW_MAX_WORDS] = {};
  if (start->sign == 1) mw_from_bignum(base, start);
  if (!run->slots || !run->slotDone || !run->waitingForSlot || !run->sieve.Prepare(limit, base)) {
    delete run;
    return 0;
  }
  CriticalSectionLock hold(m_lock);
  m_fast = run;
  return 1;
}

void CPrimeEngine::ReleaseFastRun() {
  FastRun* run;
  {
    CriticalSectionLock hold(m_lock);
    run = m_fast;
    m_fast = nullptr;
  }
  delete run;
}

namespace {

// value = first + offset (MW_MAX_WORDS words); returns its significant words
// (at least 1).
int CandidateAt(uint64_t* value, const uint64_t* first, uint64_t offset) {
  uint64_t carry = offset;
  for (int i = 0; i < MW_MAX_WORDS; ++i) {
    value[i] = first[i] + carry;
    carry = value[i] < carry ? 1 : 0;
  }
  int words = MW_MAX_WORDS;
  while (words > 1 && value[words - 1] == 0) --words;
  return words;
}

}  // namespace

uint32_t CPrimeEngine::FastWorkerProc(void* param) {
  CPrimeEngine* engine = static_cast<CPrimeEngine*>(param);
  int rounds = 4;
  int ordered = 0;
  const int index = engine->RegisterWorker(&rounds, &ordered);
  // m_fast is set before the workers start and freed after they end.
  const FastRun* run = engine->m_fast;
  uint8_t* composite = new (std::nothrow) uint8_t[run->segmentLength];
  FastSegment segment;
  segment.held = 0;
  int failed = composite ? 0 : 1;
  while (engine->ExchangeSegment(index, &segment, failed)) {
    // Filled in a copy of its own: neighbouring slots share cache lines with
    // other workers' slots.
    SegmentResult* slot = &run->slots[segment.sequence % run->slotCount];
    SegmentResult local = *slot;
    SegmentResult* result = &local;
    SegmentResultClear(result);
    if (segment.negative) {
      *slot = local;
      continue;
    }
    result->candidates = segment.count;
    const int proved = run->sieve.Sieve(segment.first, segment.count, segment.step, composite);
    uint64_t value[MW_MAX_WORDS];
    for (uint32_t i = 0; i < segment.count && !failed; ++i) {
      if (composite[i]) continue;
      const int words = CandidateAt(value, segment.first, uint64_t(i) * segment.step);
      if (!proved) {
        // A test takes long beside the sieve: a stop or an error ends the
        // segment here; the hand-in then counts nothing, as the flags stay
        // set until the run's end.
        if (engine->m_stop.load() || engine->m_error.load()) break;
        if (!mw_is_prime(value, words, rounds, MwRandomSource{bn_rand16, nullptr})) continue;
      }
      failed = SegmentResultAddPrime(result, i, ordered ? value : nullptr, words) ? 0 : 1;
    }
    *slot = local;
  }
  delete[] composite;
  return 0;
}

int CPrimeEngine::ExchangeSegment(int index, FastSegment* segment, int failed) {
  m_lock.Enter();
  FastRun* run = m_fast;
  if (failed) m_error = 1;
  if (segment->held) {
    segment->held = 0;
    if (!m_error && !m_stop) {
      run->slotDone[segment->sequence % run->slotCount] = 1;
      DeliverSegments();
    }
  }
  int result = 0;
  for (;;) {
    if (m_error || m_stop) break;
    const int taken = TakeSegment(segment);
    if (taken == 1) {
      result = 1;
      break;
    }
    if (taken == 0) {
      if (run->deliverSequence == run->nextSequence) FinishFastRun();
      break;
    }
    // Every slot is taken: wait until the oldest segment is counted, which
    // sets this worker's event; the time-out only notices a stop or an error.
    run->waitingForSlot[index] = 1;
    m_lock.Leave();
    while (m_turnEvents[index].Wait(1) == WAIT_TIMEOUT && !m_error.load() && !m_stop.load()) {
    }
    m_lock.Enter();
    run->waitingForSlot[index] = 0;
  }
  m_lock.Leave();
  return result;
}

int CPrimeEngine::TakeSegment(FastSegment* segment) {
  FastRun* run = m_fast;
  if (run->exhausted) return 0;
  if (run->nextSequence - run->deliverSequence >= run->slotCount) return -1;

  const bool negative = m_next.sign == 0;
  const bool odd = (m_next.limbs[0] & 1) != 0;
  // Odd-only stepping tests an even value once, alone; then the odd ones.
  uint32_t step = m_oddOnly && odd ? 2 : 1;
  uint32_t count = m_oddOnly && !odd ? 1 : run->segmentLength;
  BigNum distance;
  if (negative) {
    // Up to -1: |m_next| candidates, or half of |m_next| + 1 odd ones.
    BigNum magnitude;
    bn_copy(&magnitude, &m_next);
    magnitude.sign = 1;
    count = Smaller(count, CandidatesWithin(SmallOrNoBound(&magnitude), step));
  } else {
    // Up to 2^1024 - 1, which is odd: 2^1024 - 1 - m_next after this one.
    BigNum largest;
    largest.sign = 1;
    largest.count = 64;
    for (int i = 0; i < largest.count; ++i) largest.limbs[i] = 0xFFFF;
    bn_sub(&distance, &largest, &m_next);
    const uint32_t ahead = SmallOrNoBound(&distance);
    if (ahead != NO_BOUND) count = Smaller(count, ahead / step + 1);
  }
  uint64_t remaining = ~uint64_t(0);  // of a bounded run
  if (run->countLimit != 0 && !negative) {
    remaining = run->countLimit > run->decidedHandedOut ? run->countLimit - run->decidedHandedOut : 0;
  }
  if (m_hasEnd) {
    bn_sub(&distance, &m_end, &m_next);
    const bool ahead = distance.sign == 1 && bn_compare(&distance, &BN_ZERO) != 0;
    const uint32_t within = ahead ? CandidatesWithin(SmallOrNoBound(&distance), step) : 0;
    if (within < remaining) remaining = within;
  }
  if (remaining < count) count = static_cast<uint32_t>(remaining);
  if (count == 0) {
    run->exhausted = 1;
    return 0;
  }
  // Near the end of a bounded run the segments shrink, so the threads run
  // out of work together rather than waiting for one long last segment.
  if (remaining != ~uint64_t(0) && !negative) {
    const uint64_t share = (remaining + 2 * run->threads - 1) / (2 * run->threads);
    const uint64_t least = share > run->shortestTail ? share : run->shortestTail;
    if (least < count) count = static_cast<uint32_t>(least);
  }

  segment->sequence = run->nextSequence++;
  mw_from_bignum(segment->first, &m_next);
  segment->count = count;
  segment->step = step;
  segment->negative = negative ? 1 : 0;
  segment->held = 1;
  if (!negative) run->decidedHandedOut += count;

  int wrapped = AddCountToCounter(&m_handedOut, count);
  wrapped |= AddCountToCounter(&m_next, count * step);  // past 2^1024 - 1 to 0, or to 1
  if (wrapped) m_overflow = 1;
  return 1;
}

void CPrimeEngine::DeliverSegments() {
  FastRun* run = m_fast;
  int wrapped = 0;
  bool freed = false;
  while (run->deliverSequence < run->nextSequence && !m_error && !m_stop) {
    const uint32_t slot = static_cast<uint32_t>(run->deliverSequence % run->slotCount);
    if (!run->slotDone[slot]) break;
    const SegmentResult* result = &run->slots[slot];
    // Primes still to deliver before the prime limit; none with a count
    // limit, which wins.
    uint64_t primeRoom = ~uint64_t(0);
    if (run->countLimit == 0 && bn_compare(&m_primeLimit, &BN_ZERO) != 0) {
      primeRoom = bn_compare(&m_primes, &m_primeLimit) >= 0
                      ? 0
                      : uint64_t(SmallOrNoBound(&m_primeLimit)) - SmallOrNoBound(&m_primes);
    }
    // The counters move once per segment: nobody reads them before the lock
    // is left, and their 1024-bit additions cost more than a callback.
    const char* text = result->texts;
    uint32_t delivered = 0;
    uint32_t decided = result->candidates;
    // Already at the limit (a counter set from outside): one result ends it,
    // as on the specified path.
    bool limitReached = primeRoom == 0;
    if (limitReached) decided = decided > 0 ? 1 : 0;
    for (uint32_t k = 0; k < result->primeCount && !limitReached; ++k) {
      if (m_primeCallback) {
        m_error = m_primeCallback(text, m_primeCallbackData) ? 0 : 1;
        text += std::strlen(text) + 1;
        if (m_error) {
          decided = result->primeIndex[k];  // the refused prime is not counted
          break;
        }
      }
      ++delivered;
      if (delivered == primeRoom) {
        limitReached = true;
        decided = result->primeIndex[k] + 1;
      }
    }
    wrapped |= AddCountToCounter(&m_tested, decided);
    wrapped |= AddCountToCounter(&m_primes, delivered);
    if (limitReached) FinishFastRun();
    if (m_error || m_stop) break;
    run->slotDone[slot] = 0;
    ++run->deliverSequence;
    freed = true;
  }
  if (wrapped) m_overflow = 1;
  if (freed) {
    for (uint32_t k = 0; k < run->threads; ++k) {
      if (run->waitingForSlot[k]) m_turnEvents[k].Set();
    }
  }
  if (run->exhausted && run->deliverSequence == run->nextSequence && !m_stop && !m_error) {
    FinishFastRun();
  }
}

void CPrimeEngine::FinishFastRun() {
  if (m_stop || m_error) return;
  m_stop = 1;
  if (m_finishCallback) m_error = m_finishCallback(m_finishCallbackData) ? 0 : 1;
}
