// Hand-out: a run is a stretch of candidates under the search's stepping
// (the start itself, then every number or the odd ones), cut into
// segments numbered in hand-out order. It never crosses 0 (negative candidates are handed out in segments
// of their own, decided by nobody), the wrap past 2^1024 - 1, the end value
// or the count limit, so a search hands out exactly the candidates it
// counts. The run is what the sieve's start is paid for (a residue per
// sieving prime); its segments are what is counted, cut by their cost so
// that the oldest one is decided soon also when many threads share few
// processors.
//
// Delivery: a worker that finishes a segment leaves its result in the
// segment's slot and goes on. Whoever hands in the oldest outstanding
// segment has its owner count it and every consecutive finished one after
// it. The ring has a few runs' slots per worker; a worker waits only when
// too few are free, that is when the oldest segment has been outstanding
// for several runs' time.
#include "engine/fast/segment_search.h"

#include <cmath>
#include <new>

#include "bignum/bignum.h"
#include "engine/fast/batch_survivors.h"
#include "platform/core/auto_reset_event.h"
#include "platform/core/processor_count.h"
#include "words/mw_from_bignum.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"
#include "words/mw_prime.h"

namespace {

// Reorder slots per worker, in runs: a worker waits for free slots only
// when the oldest segment is this many runs behind.
constexpr uint32_t SLOTS_PER_WORKER = 4;

// SLOT_PREFIX: decided up to its result's candidates only (a stop came);
// the counting ends after it.
enum : uint8_t { SLOT_OPEN = 0, SLOT_DONE = 1, SLOT_ABANDONED = 2, SLOT_PREFIX = 3 };

// The time in which the oldest segment in flight is to be decided, so the
// counters move at least that often.
constexpr double FRONTIER_SECONDS = 0.25;

// What a candidate above 2^64 costs, sieve and tests, in nanoseconds per
// squared 64-bit word of it at 4 rounds, by kernel family (measured on a
// Zen 5 with zentrovar-cli search --count 65536 --none --threads 1 from
// 2^1023: 2.1 microseconds on ifma, 14 on x86-64-adx, 22 on portable, 138
// on ifma-emulated; from 2^255 0.25 and 0.5 on ifma and adx), and per
// round more (6 rounds: a tenth more).
double NanosecondsPerSquaredWord(MwKernelFamily family) {
  switch (family) {
    case MW_KERNELS_IFMA:
      return 8;
    case MW_KERNELS_IFMA_EMULATED:
      return 540;
    case MW_KERNELS_PORTABLE:
      return 90;
    default:
      return 55;
  }
}
constexpr double SHARE_PER_ROUND = 0.05;

// The lines the segments may carry: those being decided (each worker's
// segment within its share of LINES_DECIDED) and those decided and not yet
// counted (LINES_HELD; past it no run is taken until the oldest is
// counted). With 100 threads from 2 the slots held some 400 MB before.
constexpr double LINES_DECIDED = 4.0 * (1 << 20);
constexpr size_t LINES_HELD = size_t(4) << 20;
// With lines, fewer slots per worker: each keeps the room of its text.
constexpr uint32_t SLOTS_PER_WORKER_WITH_LINES = 2;
// A wheel segment keeps at least this many candidates whatever its share.
constexpr uint32_t LEAST_LINE_SEGMENT = 4096;

// The candidates from x on, with the step, whose lines (decimal digits and
// a line end of at most two characters, a prime about every ln x numbers,
// a quarter more near small x) fit in bytes.
uint32_t CandidatesWithinLines(double bytes, uint64_t x, uint32_t step) {
  const double at = x < 16 ? 16.0 : double(x);
  const double digits = std::floor(std::log10(at)) + 1;
  const double perCandidate = 1.25 * (digits + 2) * step / std::log(at);
  const double fits = bytes / perCandidate;
  if (fits >= double(uint32_t(1) << 31)) return uint32_t(1) << 31;
  return fits < LEAST_LINE_SEGMENT ? LEAST_LINE_SEGMENT : static_cast<uint32_t>(fits);
}

// The segments of a run when they are cut: enough that the run's sieve
// start (a residue per sieving prime) stays small beside its tests (from
// 2^1023 on 100 threads sharing one processor, runs of one segment of
// 1,216 candidates took a fifth longer than runs of 4 to 54, which took
// the same), few enough that the oldest run, which the counting waits
// for while the later ones are decided, is done soon.
constexpr uint32_t RUN_SEGMENTS = 4;

// A segment's candidates: a multiple of the batch's eight lanes, and at
// least this many, so its hand-in stays small beside it.
constexpr uint32_t LEAST_CUT = 256;

// The candidates of a run's segments from a start of bits bits: as many as
// one thread decides within its share of FRONTIER_SECONDS (all of it, or
// processors / workers of it when more threads than processors run), at
// most the whole run.
uint32_t CutLengthFor(int bits, int rounds, MwKernelFamily family, uint32_t workers,
                      uint32_t processors, uint32_t runLength) {
  if (bits <= 64) return runLength;
  const double words = (bits + 63) / 64;
  const double perSquaredWord = NanosecondsPerSquaredWord(family);
  const double extraRounds = rounds > 4 ? rounds - 4 : 0;
  const double ns = perSquaredWord * words * words * (1 + SHARE_PER_ROUND * extraRounds);
  double share = 1;
  if (processors == 0) processors = 1;
  if (workers > processors) share = double(processors) / workers;
  const double fits = FRONTIER_SECONDS * 1e9 * share / ns;
  if (fits >= runLength) return runLength;
  uint32_t cut = static_cast<uint32_t>(fits) / 8 * 8;
  if (cut < LEAST_CUT) cut = LEAST_CUT;
  return cut < runLength ? cut : runLength;
}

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

constexpr uint64_t NO_BOUND = ~uint64_t(0);

// x when it fits in 64 bits, else NO_BOUND.
uint64_t SmallOrNoBound(const BigNum* x) {
  if (bn_bit_length(x) > 64) return NO_BOUND;
  uint64_t v = 0;
  for (int i = x->count < 4 ? x->count : 4; i-- > 0;) v = v << 16 | x->limbs[i];
  return v;
}

// How many candidates from a distance d (d > 0) lie ahead with the step:
// d, or ceil(d / 2). NO_BOUND when d does not fit in 64 bits.
uint64_t CandidatesWithin(uint64_t d, uint32_t step) {
  if (d == NO_BOUND) return NO_BOUND;
  return step == 1 ? d : d / 2 + (d & 1);
}

uint64_t Smaller(uint64_t a, uint64_t b) { return a < b ? a : b; }

}  // namespace

int SegmentCandidate(const SegmentTask& segment, uint32_t index, uint64_t* value) {
  uint64_t carry = uint64_t(index) * segment.step;
  for (int i = 0; i < MW_MAX_WORDS; ++i) {
    value[i] = segment.first[i] + carry;
    carry = value[i] < carry ? 1 : 0;
  }
  int words = MW_MAX_WORDS;
  while (words > 1 && value[words - 1] == 0) --words;
  return words;
}

CSegmentSearch::Scratch::Scratch(const CSegmentSearch& search)
    : m_composite(new (std::nothrow) uint8_t[search.m_segmentLength]),
      m_wantsBatch(search.m_batch),
      m_batch(search.m_batch ? new (std::nothrow) CBatchSurvivors(search.m_batchBackEnd,
                                                                  MwRandomSource{bn_rand16, nullptr})
                             : nullptr) {}

CSegmentSearch::Scratch::~Scratch() {
  delete[] m_composite;
  delete m_batch;
}

int CSegmentSearch::Scratch::IsReady() const {
  return m_composite && (!m_wantsBatch || (m_batch && m_batch->IsReady())) ? 1 : 0;
}

CSegmentSearch::~CSegmentSearch() {
  if (m_slots) {
    for (uint32_t k = 0; k < m_slotCount; ++k) SegmentResultRelease(&m_slots[k]);
  }
  delete[] m_slots;
  delete[] m_slotState;
  delete[] m_waitingForSlot;
  delete[] m_slotFreed;
}

int CSegmentSearch::Prepare(const SegmentSearchSetup& setup) {
  const BigNum* start = setup.start;
  const int bits = start->sign == 1 ? bn_bit_length(start) : 1;
  m_stop = setup.stop;
  m_error = setup.error;
  m_workers = setup.workers;
  const MwKernelFamily family = mw_mont_kernel_family();
  m_batch = mw_kernel_family_batch(family, &m_batchBackEnd);
  m_segmentLength = m_batch && bits > 64 ? BATCH_SEGMENT_LENGTH : SegmentLengthFor(bits);
  m_shortestTail = SegmentLengthFor(bits) / 8;
  m_countLimit = setup.countLimit;
  const uint32_t processors = setup.processors != 0 ? setup.processors : AvailableProcessorCount();
  m_cutLength = CutLengthFor(bits, setup.rounds, family, setup.workers, processors, m_segmentLength);
  // Short segments make short runs too: the oldest run is what the counting
  // waits for, and the others in flight are counted when it is done.
  if (uint64_t(m_cutLength) * RUN_SEGMENTS < m_segmentLength) m_segmentLength = m_cutLength * RUN_SEGMENTS;
  if (!m_wheel.Prepare(start, setup.end, setup.countLimit, setup.workers, setup.textForm, setup.withPositions,
                       processors)) {
    return 0;
  }
  uint32_t segmentsPerRun = (m_segmentLength + m_cutLength - 1) / m_cutLength;
  // The wheel's runs are cut into pieces its worker's sieve runs on through.
  if (segmentsPerRun < m_wheel.MostPiecesPerRun()) segmentsPerRun = m_wheel.MostPiecesPerRun();
  const bool lines = setup.textForm.lines;
  m_slotCount = (lines ? SLOTS_PER_WORKER_WITH_LINES : SLOTS_PER_WORKER) * (setup.workers + 1) *
                segmentsPerRun;
  m_lineShare = lines ? LINES_DECIDED / setup.workers : 0;
  m_slots = new (std::nothrow) SegmentResult[m_slotCount]();
  m_slotState = new (std::nothrow) uint8_t[m_slotCount]();
  m_waitingForSlot = new (std::nothrow) uint8_t[setup.workers]();
  m_slotFreed = new (std::nothrow) AutoResetEvent[setup.workers];
  for (uint32_t k = 0; m_slots && k < m_slotCount; ++k) {
    SegmentResultSetForm(&m_slots[k], setup.textForm, setup.withPositions);
  }
  if (!(m_slots && m_slotState && m_waitingForSlot && m_slotFreed)) return 0;
  // A run the wheel decides whole never reaches the segment sieve, whose
  // table of the primes below 2^24 costs about as much as a short run.
  if (m_wheel.DecidesWholeRun()) return 1;
  // The residues are taken from the start, or from 0 below a negative one
  // (the candidates from 0 on are then small words).
  uint64_t base[MW_MAX_WORDS] = {};
  if (start->sign == 1) mw_from_bignum(base, start);
  const uint32_t limit = setup.sieveLimit != 0
                             ? setup.sieveLimit
                             : SieveLimitForRange(SieveLimitFor(bits), start, setup.end,
                                                  setup.countLimit, m_segmentLength, family);
  return m_sieve.Prepare(limit, base);
}

CSegmentSearch::TakeResult CSegmentSearch::Take(uint32_t worker, const HandOutPoint& from,
                                                SegmentTask* segment) {
  if (m_waitingForSlot[worker]) {
    m_waitingForSlot[worker] = 0;
    --m_waitingCount;
  }
  if (m_exhausted) return NOTHING_LEFT;

  const BigNum* next = from.next;
  const bool negative = next->sign == 0;
  const bool odd = (next->limbs[0] & 1) != 0;
  // Odd-only stepping tests an even value once, alone; then the odd ones.
  uint32_t step = from.oddOnly && odd ? 2 : 1;
  // In 64 bits: a wheel run may hold more than 2^32 candidates.
  uint64_t count = from.oddOnly && !odd ? 1 : m_segmentLength;
  // Below 2^64 the wheel sieve's segments, which end there at the latest.
  uint64_t below64;
  uint64_t shortest = m_shortestTail;
  const bool wheel = count > 1 && m_wheel.Covers(next, &below64);
  if (wheel) {
    count = m_wheel.SegmentLength(below64, step);
    shortest = m_wheel.ShortestSegment(below64, step);
    if (m_lineShare > 0) {
      const uint64_t most = CandidatesWithinLines(m_lineShare, below64, step);
      if (most < count) count = most;
      if (most < shortest) shortest = most;
    }
  }
  BigNum distance;
  if (negative) {
    // Up to -1: |next| candidates, or half of |next| + 1 odd ones.
    BigNum magnitude;
    bn_copy(&magnitude, next);
    magnitude.sign = 1;
    count = Smaller(count, CandidatesWithin(SmallOrNoBound(&magnitude), step));
  } else {
    // Up to 2^1024 - 1, which is odd: 2^1024 - 1 - next after this one.
    BigNum largest;
    largest.sign = 1;
    largest.count = 64;
    for (int i = 0; i < largest.count; ++i) largest.limbs[i] = 0xFFFF;
    bn_sub(&distance, &largest, next);
    const uint64_t ahead = SmallOrNoBound(&distance);
    if (ahead != NO_BOUND) count = Smaller(count, ahead / step + 1);
  }
  uint64_t remaining = ~uint64_t(0);  // of a bounded run
  if (m_countLimit != 0 && !negative) {
    remaining = m_countLimit > m_decidedHandedOut ? m_countLimit - m_decidedHandedOut : 0;
  }
  if (from.end) {
    bn_sub(&distance, from.end, next);
    const bool ahead = distance.sign == 1 && bn_compare(&distance, &BN_ZERO) != 0;
    const uint64_t within = ahead ? CandidatesWithin(SmallOrNoBound(&distance), step) : 0;
    if (within < remaining) remaining = within;
  }
  if (remaining < count) count = remaining;
  if (count == 0) {
    m_exhausted = 1;
    return NOTHING_LEFT;
  }
  // Near the end of a bounded run the segments shrink, so the threads run
  // out of work together rather than waiting for one long last segment.
  // A wheel run is one start of its worker's sieve (near 10^18 a quarter
  // of a second) and is cut into pieces that are counted as they are done:
  // the workers share what is left, not half of it.
  if (remaining != ~uint64_t(0) && !negative) {
    const uint64_t parts = wheel ? m_workers : 2 * uint64_t(m_workers);
    const uint64_t share = (remaining + parts - 1) / parts;
    const uint64_t least = share > shortest ? share : shortest;
    if (least < count) count = least;
  }

  // The run's segments, each in a slot of its own: the negative runs
  // whole, the wheel's in its pieces, the others cut by their cost.
  // (A negative run is within one sieve segment's length.)
  const uint32_t cut = negative ? static_cast<uint32_t>(count)
                       : wheel  ? m_wheel.PieceLength(below64, step, count)
                                : m_cutLength;
  const uint64_t segments = (count + cut - 1) / cut;
  const bool held = m_heldLineBytes >= LINES_HELD && m_deliverSequence != m_nextSequence;
  if (held || m_nextSequence + segments - m_deliverSequence > m_slotCount) {
    m_waitingForSlot[worker] = 1;
    ++m_waitingCount;
    return NO_FREE_SLOT;
  }

  segment->sequence = m_nextSequence;
  m_nextSequence += segments;
  mw_from_bignum(segment->first, next);
  segment->count = count < cut ? static_cast<uint32_t>(count) : cut;
  segment->step = step;
  segment->negative = negative ? 1 : 0;
  segment->indexInRun = 0;
  segment->runRest = count - segment->count;
  segment->segmentLength = cut;
  if (!negative) m_decidedHandedOut += count;
  return TAKEN;
}

int CSegmentSearch::NextInRun(SegmentTask* segment) {
  if (segment->runRest == 0) return 0;
  uint64_t carry = uint64_t(segment->count) * segment->step;
  for (int i = 0; i < MW_MAX_WORDS && carry != 0; ++i) {
    segment->first[i] += carry;
    carry = segment->first[i] < carry ? 1 : 0;
  }
  ++segment->sequence;
  ++segment->indexInRun;
  segment->count = segment->runRest < segment->segmentLength ? static_cast<uint32_t>(segment->runRest)
                                                              : segment->segmentLength;
  segment->runRest -= segment->count;
  return 1;
}

void CSegmentSearch::WaitForSlot(uint32_t worker) {
  // Counted sets this worker's event once a slot is free; the time-out only
  // lets the worker notice a stop or an error.
  while (m_slotFreed[worker].Wait(1) == WAIT_TIMEOUT && !IsEnding()) {
  }
}

CSegmentSearch::DecideResult CSegmentSearch::Decide(const SegmentTask& segment, Scratch* scratch,
                                                    int rounds) {
  // Filled in a copy of its own: neighbouring slots share cache lines with
  // other workers' slots.
  SegmentResult* slot = &m_slots[segment.sequence % m_slotCount];
  SegmentResult local = *slot;
  SegmentResultClear(&local);
  DecideResult complete = DECIDE_DONE;
  // The strategies end early once nothing more is counted.
  const std::atomic<int32_t>* const abandon = &m_abandon;
  if (!segment.negative && m_wheel.Covers(segment)) {
    // A wheel segment may take long (it is sized by the sieve's start, not
    // by a share of time): the owner's stop ends it too, after the sieve's
    // piece in progress, and its decided prefix is what it then holds.
    if (!m_wheel.Decide(segment, &scratch->m_wheel, &local, m_stop, abandon)) {
      complete = DECIDE_FAILED;
    } else if (local.candidates < segment.count && !m_abandon.load()) {
      complete = DECIDE_CUT;
    }
  } else if (!segment.negative) {
    local.candidates = segment.count;
    if (segment.indexInRun == 0) {
      // The run's sieve, once: its start costs a residue per sieving prime.
      // (A sieve run is within m_segmentLength candidates.)
      scratch->m_proved = m_sieve.Sieve(segment.first, static_cast<uint32_t>(segment.count + segment.runRest),
                                        segment.step, scratch->m_composite);
    }
    const uint8_t* composite =
        scratch->m_composite + size_t(segment.indexInRun) * segment.segmentLength;
    const int proved = scratch->m_proved;
    // On a batch family, eight survivors at a time; the exact decision
    // keeps the segments that start below its bound.
    if (!proved && scratch->m_batch && !mw_below_exact_bound(segment.first, MW_MAX_WORDS)) {
      if (!scratch->m_batch->Decide(segment, composite, rounds, &local, abandon, m_error)) {
        complete = DECIDE_FAILED;
      }
    } else {
      uint64_t value[MW_MAX_WORDS];
      for (uint32_t i = 0; i < segment.count; ++i) {
        if (composite[i]) continue;
        const int words = SegmentCandidate(segment, i, value);
        if (!proved) {
          // A test takes long beside the sieve: once nothing more is
          // counted the segment ends here.
          if (IsAbandoned()) break;
          if (!mw_is_prime(value, words, rounds, MwRandomSource{bn_rand16, nullptr})) continue;
        }
        if (!SegmentResultAddPrime(&local, i, value, words)) {
          complete = DECIDE_FAILED;
          break;
        }
      }
    }
  }
  if (complete != DECIDE_FAILED && !SegmentResultSeal(&local)) complete = DECIDE_FAILED;
  *slot = local;
  return complete;
}

void CSegmentSearch::HandIn(const SegmentTask& segment) {
  const uint64_t slot = segment.sequence % m_slotCount;
  m_slotState[slot] = SLOT_DONE;
  m_heldLineBytes += m_slots[slot].textBytes;
}

void CSegmentSearch::HandInPrefix(const SegmentTask& segment) {
  const uint64_t slot = segment.sequence % m_slotCount;
  m_slotState[slot] = SLOT_PREFIX;
  m_heldLineBytes += m_slots[slot].textBytes;
}

void CSegmentSearch::Abandon(const SegmentTask& segment) {
  const uint64_t rest = segment.segmentLength == 0
                            ? 0
                            : (segment.runRest + segment.segmentLength - 1) / segment.segmentLength;
  for (uint64_t s = segment.sequence; s <= segment.sequence + rest; ++s) {
    m_slotState[s % m_slotCount] = SLOT_ABANDONED;
  }
}

const SegmentResult* CSegmentSearch::InTurn() const {
  if (m_deliverSequence == m_nextSequence) return nullptr;
  const uint8_t state = m_slotState[m_deliverSlot];
  return state == SLOT_DONE || state == SLOT_PREFIX ? &m_slots[m_deliverSlot] : nullptr;
}

int CSegmentSearch::InTurnIsPrefix() const {
  return m_deliverSequence != m_nextSequence && m_slotState[m_deliverSlot] == SLOT_PREFIX ? 1 : 0;
}

int CSegmentSearch::InTurnAbandoned() const {
  return m_deliverSequence != m_nextSequence && m_slotState[m_deliverSlot] == SLOT_ABANDONED ? 1 : 0;
}

void CSegmentSearch::CloseCount() { m_abandon.store(1); }

void CSegmentSearch::Counted() {
  SegmentResult* counted = &m_slots[m_deliverSlot];
  m_heldLineBytes -= counted->textBytes;
  // A slot keeps the room of its text for the next segment (freeing it
  // each time scatters the heap over the workers' arenas) unless it grew
  // past twice a segment's share.
  if (m_lineShare > 0) SegmentResultTrimText(counted, static_cast<size_t>(2 * m_lineShare));
  m_slotState[m_deliverSlot] = SLOT_OPEN;
  ++m_deliverSequence;
  if (++m_deliverSlot == m_slotCount) m_deliverSlot = 0;
  // Only the waiting workers, each once: a worker woken again before it
  // has taken the lock would pass its next wait for nothing.
  for (uint32_t k = 0; m_waitingCount > 0 && k < m_workers; ++k) {
    if (!m_waitingForSlot[k]) continue;
    m_waitingForSlot[k] = 0;
    --m_waitingCount;
    m_slotFreed[k].Set();
  }
}

int CSegmentSearch::IsComplete() const {
  return m_exhausted && m_deliverSequence == m_nextSequence ? 1 : 0;
}
