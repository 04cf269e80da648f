#include "engine/fast/wheel_strategy.h"

#include <cmath>
#include <new>
#include <utility>

#include <unistd.h>

#include "bignum/bignum.h"
#include "engine/fast/segment_search.h"
#include "engine/wheel/decimal_lines.h"
#include "platform/core/processor_count.h"

namespace {

constexpr uint64_t TOP = ~uint64_t(0);

// The shared table's bound: 2^26 (3.9 million primes, 16 MB, made in some
// 20 ms); past it each sieve's own feed makes the rest at each start (near
// 10^18 in 0.08 s, beside the start's 0.2 s of divisions), as a table to
// 2^32 would take 813 MB and half a second before the first segment.
constexpr uint32_t TABLE_BOUND_CAP = 1u << 26;

// The memory of all the run's sieves together: each keeps 8 bytes per
// sieving prime that has a multiple left in its run, that is about every
// prime below the shorter of the run's length and sqrt(last). A quarter of
// the machine's memory, at least 2 GiB (a sieve that runs on near 10^18
// holds 406 MB, near 2^64 1.6 GB).
double SievesMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  const double quarter = pages > 0 && pageBytes > 0 ? double(pages) * double(pageBytes) / 4 : 0;
  const double least = 2.0 * (1u << 30);
  return quarter > least ? quarter : least;
}

// The bytes of the buckets of a sieve that runs long near last: 8 per
// sieving prime up to sqrt(last), about sqrt / (ln sqrt - 1) of them.
double FullSieveBytes(uint64_t last) {
  const double root = double(SievingPrimeBound(last)) + 2;
  return 8.0 * root / (std::log(root) - 1);
}

// A segment's numbers without texts: 256 sqrt(x) keeps the start (a
// division per sieving prime, some 5 ns each) under a few percent of the
// sieving (0.1 to 0.7 ns a number from 10^10 to 10^18); at least 2^20
// (30 microseconds of sieving, beside a hand-out's microsecond).
constexpr uint64_t START_SHARE = 256;
constexpr uint64_t LEAST_NUMBERS = uint64_t(1) << 20;
// With every prime's line waiting in a slot until its turn: 8 sqrt(x)
// numbers between 2^17 and 2^22 (at most some 100,000 lines, 2 MB a slot;
// from 2 some 12,000 lines, so that the slots in flight stay near the
// output queue's budget).
// Near 10^18 the start then costs some 60 ns a number, beside the 190 ns
// of the segment sieve and the test; near 10^19 as much, so from there on
// the lines' segments stay with them.
constexpr uint64_t TEXT_SHARE = 8;
constexpr uint64_t TEXT_LEAST_NUMBERS = uint64_t(1) << 17;
constexpr uint64_t TEXT_MOST_NUMBERS = uint64_t(1) << 22;
constexpr uint64_t TEXT_LAST = 10000000000000000000ull;
// The tail of a bounded run shrinks to no less than this (as the segment
// sieve's segments shrink to 8192 candidates).
constexpr uint64_t SHORTEST_NUMBERS = uint64_t(1) << 16;
// A bounded run of fewer numbers than its square root over this goes to the
// segment sieve and the strong tests.
// (Measured on one thread: near 10^18 and 10^19 the two cost the same for
// some root / 200 to root / 600 numbers, a few million.)
constexpr uint64_t SHORT_RUN_SHARE = 512;
// The numbers of a piece of a run (see PieceLength).
constexpr uint64_t PIECE_NUMBERS = uint64_t(1) << 28;
// A segment counts its candidates and its primes' positions in 32 bits, and
// a run is at most MOST_PIECES segments: runs stay within that many of the
// longest segments (the hand-out itself counts a run in 64 bits).
constexpr uint64_t MOST_PIECE_CANDIDATES = uint64_t(1) << 31;
constexpr uint64_t MOST_CANDIDATES = WheelStrategy::MOST_PIECES * MOST_PIECE_CANDIDATES;

// The value of x when it is at least 0 and below 2^64.
bool Word(const BigNum* x, uint64_t* value) {
  if (x->sign != 1 || bn_bit_length(x) > 64) return false;
  uint64_t v = 0;
  for (int i = x->count - 1; i >= 0; --i) v = v << 16 | x->limbs[i];
  *value = v;
  return true;
}

// The numbers m whose sieving primes below m (about m / (ln m - 1) of
// them, 8 bytes each) fit in bytes.
uint64_t NumbersWithin(double bytes) {
  uint64_t m = LEAST_NUMBERS;
  while (m < (uint64_t(1) << 36) && 8.0 * double(2 * m) / (std::log(double(2 * m)) - 1) <= bytes) m *= 2;
  return m;
}

uint64_t Clamp(uint64_t v, uint64_t least, uint64_t most) { return v < least ? least : v > most ? most : v; }

// Room in scratch for count positions, and as many line ends with lines
// (the run's form is the same for all its segments).
bool ReservePositions(WheelScratch* scratch, uint64_t count, bool lines) {
  if (count <= scratch->positionCapacity) return true;
  std::unique_ptr<uint32_t[]> grown(new (std::nothrow) uint32_t[count]);
  std::unique_ptr<uint32_t[]> ends(lines ? new (std::nothrow) uint32_t[count] : nullptr);
  if (!grown || (lines && !ends)) return false;
  scratch->positions = std::move(grown);
  scratch->lineEnds = std::move(ends);
  scratch->positionCapacity = count;
  return true;
}

// The primes of the sieve's last segment into result, in its form; first
// is the result's segment's first candidate, shift 1 for odd-only
// candidates. Returns 0 when memory is short.
int AddSievedPrimes(const WheelSieve& sieve, uint64_t first, uint32_t shift, WheelScratch* scratch,
                    SegmentResult* result) {
  const TextForm& form = SegmentResultTextForm(result);
  const bool lines = form.lines;
  const uint64_t count = sieve.Count();
  if (count == 0) return 1;
  uint32_t* positions = nullptr;
  if (SegmentResultWantsPositions(result)) {
    if (!ReservePositions(scratch, count, lines)) return 0;
    positions = scratch->positions.get();
    uint32_t* at = positions;
    sieve.ForEachPrime([&at, first, shift](uint64_t p) { *at++ = static_cast<uint32_t>((p - first) >> shift); });
  } else if (!form.HasText()) {
    return SegmentResultAddCount(result, static_cast<uint32_t>(count));
  }
  if (lines) {
    char* room = SegmentResultTextRoom(result, count * DECIMAL_LINE_MAX);
    if (!room) return 0;
    const LineEnd end = form.crlf ? LineEnd::CRLF : LineEnd::LF;
    char* out = room;
    char* last = room;  // the last line's start, the newest prime's
    if (positions) {
      // Each line's end too: the round cuts and splits the text by them.
      uint32_t* ends = scratch->lineEnds.get();
      sieve.ForEachPrime([&out, &last, &ends, room, end](uint64_t p) {
        last = out;
        out = WriteDecimalLine(out, p, end);
        *ends++ = static_cast<uint32_t>(out - room);
      });
    } else {
      sieve.ForEachPrime([&out, &last, end](uint64_t p) {
        last = out;
        out = WriteDecimalLine(out, p, end);
      });
    }
    return SegmentResultAppendLines(result, positions, static_cast<uint32_t>(count), room,
                                    static_cast<size_t>(out - room), static_cast<size_t>(last - room),
                                    scratch->lineEnds.get());
  }
  // The newest digits (NEWEST), or nothing (NONE with positions).
  char digits[20];
  size_t bytes = 0;
  uint64_t newest;
  if (form.newest && sieve.LastPrime(&newest)) bytes = static_cast<size_t>(WriteDecimal(digits, newest) - digits);
  return SegmentResultAppendLines(result, positions, static_cast<uint32_t>(count), bytes ? digits : nullptr, bytes);
}

}  // namespace

int WheelStrategy::Prepare(const BigNum* start, const BigNum* end, uint64_t countLimit, uint32_t workers,
                           const TextForm& textForm, int withPositions, uint32_t processors) {
  uint64_t first;
  m_wholeRun = 0;
  m_active = start->sign != 1 || Word(start, &first) ? 1 : 0;
  if (!m_active) return 1;
  if (start->sign != 1) first = 0;
  m_first = first;
  m_workers = workers;
  m_keepsEach = textForm.lines || withPositions ? 1 : 0;
  m_coverLast = m_keepsEach ? TEXT_LAST : TOP;
  if (first > m_coverLast) {
    m_active = 0;
    return 1;
  }
  // More workers than processors take turns on the cores and their
  // caches: each sieve's segment is then their share of the cache.
  if (processors == 0) processors = AvailableProcessorCount();
  const uint32_t sharers = workers > processors ? (workers + processors - 1) / processors : 1;
  m_segmentShift = WheelSieve::CacheSegmentShift(sharers);
  const double memory = SievesMemory() / (workers ? workers : 1);
  m_memoryNumbers = NumbersWithin(memory);
  // The largest candidate below 2^64: before the end, within the count
  // limit (at most two numbers a candidate), or 2^64 - 1.
  uint64_t last = TOP;
  uint64_t endValue;
  if (end && Word(end, &endValue)) last = endValue > 0 ? endValue - 1 : 0;
  if (countLimit != 0 && countLimit <= (TOP - first) / 2) {
    const uint64_t bounded = first + 2 * countLimit;
    if (bounded < last) last = bounded;
  }
  // A run far shorter than its square root: the wheel's start (every
  // sieving prime up to the root made and placed) would cost more than the
  // segment sieve and the strong tests of the run's own numbers, which then
  // decide it (near 10^19 a range of a thousand numbers: 0.04 s against 1.1).
  m_runLast = last < m_coverLast ? last : m_coverLast;
  m_wholeRun = start->sign == 1 && last <= m_coverLast ? 1 : 0;
  m_fullSieveFits = FullSieveBytes(m_runLast) <= memory ? 1 : 0;
  // A bounded run whose workers would each cover their share in one run
  // of a little more than the memory allows: a second round of starts
  // (near 10^18 a quarter of a second each, near 2^64 a second) costs more
  // than half as much memory again. (10^10 numbers near 2^64 on 15
  // workers: 15 runs of 667 million numbers, not 19 of 2^29.)
  // (With a sixty-fourth to spare, so that no short last run is left over
  // for a start of its own.)
  m_share = 0;
  if (workers > 1 && m_runLast >= first && m_runLast - first < (uint64_t(1) << 62)) {
    const uint64_t share = (m_runLast - first) / workers;
    m_share = share + share / 64 + LEAST_NUMBERS;
    if (!m_fullSieveFits && m_share > m_memoryNumbers && m_share <= m_memoryNumbers + m_memoryNumbers / 2) {
      m_memoryNumbers = m_share;
    }
  }
  m_sieveNumbers = m_fullSieveFits ? 0 : m_memoryNumbers;
  const uint64_t root = uint64_t(SievingPrimeBound(last)) + 1;
  if (last >= first && last - first < root / SHORT_RUN_SHARE) {
    m_active = 0;
    return 1;
  }
  uint32_t bound = SievingPrimeBound(last);
  if (bound > TABLE_BOUND_CAP) bound = TABLE_BOUND_CAP;
  return m_table.Build(bound) ? 1 : 0;
}

int WheelStrategy::Covers(const BigNum* next, uint64_t* value) const {
  return m_active && Word(next, value) && *value <= m_coverLast ? 1 : 0;
}

int WheelStrategy::Covers(const SegmentTask& segment) const {
  if (!m_active) return 0;
  for (int i = 1; i < MW_MAX_WORDS; ++i) {
    if (segment.first[i] != 0) return 0;
  }
  return segment.first[0] <= m_coverLast ? 1 : 0;
}

uint64_t WheelStrategy::LongestNumbers(uint64_t next) const {
  const uint64_t root = SievingPrimeBound(next) + uint64_t(1);
  if (m_keepsEach) return Clamp(TEXT_SHARE * root, TEXT_LEAST_NUMBERS, TEXT_MOST_NUMBERS);
  // A sieve whose buckets hold every sieving prime needs no more memory
  // for a longer run.
  const uint64_t most = m_fullSieveFits ? TOP : m_memoryNumbers;
  return Clamp(START_SHARE * root, LEAST_NUMBERS, most > LEAST_NUMBERS ? most : LEAST_NUMBERS);
}

uint64_t WheelStrategy::ShortestNumbers(uint64_t next) const {
  // 8 numbers per sieving prime: a start of a division each (5 ns) against
  // the sieving of 8 numbers (1 to 6 ns); about 8 sqrt(x) / ln sqrt(x).
  const double root = double(SievingPrimeBound(next)) + 2;
  const uint64_t numbers = Clamp(uint64_t(8 * root / std::log(root)), SHORTEST_NUMBERS, uint64_t(1) << 33);
  const uint64_t longest = LongestNumbers(next);
  return numbers < longest ? numbers : longest;
}

// numbers / step candidates from next, within a run's pieces and up to the
// last number covered.
uint64_t WheelStrategy::Candidates(uint64_t next, uint64_t numbers, uint32_t step) const {
  uint64_t count = numbers / step;
  if (count > MOST_CANDIDATES) count = MOST_CANDIDATES;
  if (count == 0) count = 1;
  const uint64_t within = (m_coverLast - next) / step;
  if (within < count) count = within + 1;
  return count;
}

uint64_t WheelStrategy::SegmentLength(uint64_t next, uint32_t step) const {
  // From the run's start the segments grow as long as the way covered
  // (from the shortest worth a start): the first primes come soon, and a
  // run that a prime limit ends early has sieved little past it, while a
  // long run near 10^18 reaches its long segments after a few starts.
  // Several workers start at once: each takes its share of a bounded run
  // from the start, in one start of its sieve where the memory allows.
  const uint64_t covered = next - m_first;
  const uint64_t shortest = ShortestNumbers(next);
  uint64_t grown = covered > shortest ? covered : shortest;
  if (!m_keepsEach && m_share > grown) grown = m_share;
  const uint64_t longest = LongestNumbers(next);
  return Candidates(next, grown < longest ? grown : longest, step);
}

uint32_t WheelStrategy::PieceLength(uint64_t next, uint32_t step, uint64_t runCandidates) const {
  // With every prime kept the runs are short (TEXT_MOST_NUMBERS).
  if (m_keepsEach || runCandidates <= 1) return runCandidates ? static_cast<uint32_t>(runCandidates) : 1;
  uint64_t piece = Candidates(next, PIECE_NUMBERS, step);
  const uint64_t fewest = (runCandidates + MOST_PIECES - 1) / MOST_PIECES;
  if (piece < fewest) piece = fewest;
  // At most MOST_PIECE_CANDIDATES: a run holds at most MOST_CANDIDATES.
  return static_cast<uint32_t>(piece < runCandidates ? piece : runCandidates);
}

uint64_t WheelStrategy::ShortestSegment(uint64_t next, uint32_t step) const {
  // A single worker waits for no other at the end: its tail need not
  // shrink, and every segment saved is a start saved (near 10^18 a quarter
  // of a second each).
  if (m_workers == 1) return Candidates(next, LongestNumbers(next), step);
  return Candidates(next, ShortestNumbers(next), step);
}

uint64_t WheelStrategy::SieveLast(uint64_t first, uint32_t step) const {
  uint64_t last = m_runLast;
  if (m_sieveNumbers != 0 && last - first > m_sieveNumbers) {
    last = first + m_sieveNumbers;
    if (step == 2 && ((last ^ first) & 1) != 0) --last;  // a candidate: the next run starts after it
  }
  return last;
}

int WheelStrategy::Decide(const SegmentTask& segment, WheelScratch* scratch, SegmentResult* result,
                          const std::atomic<int32_t>* stop, const std::atomic<int32_t>* error) const {
  const uint64_t first = segment.first[0];
  const uint64_t last = first + uint64_t(segment.count - 1) * segment.step;
  const uint32_t shift = segment.step == 2 ? 1 : 0;
  WheelSieve* sieve = &scratch->sieve;
  result->candidates = segment.count;
  if (segment.count == 1 && (first & 1) == 0) {
    // An even number alone (where odd-only stepping starts): 2 or nothing,
    // without a start's divisions, and the worker's sieve left as it is.
    if (first != 2) return 1;
    const uint64_t two = 2;
    return SegmentResultAddPrime(result, 0, &two, 1);
  }
  // The sieve runs on when this segment's candidates start right after the
  // numbers it has read (the even number between them with odd-only
  // stepping). A run that ends before the segment does (its memory bound),
  // or none, starts again at the first candidate not yet read.
  uint64_t from = first;
  uint64_t decidedLast = first - 1;  // the last number whose primes are added (none yet)
  bool running = sieve->Running() && scratch->step == segment.step && sieve->NextNumber() <= first &&
                 first - sieve->NextNumber() < segment.step;
  if (running) from = sieve->NextNumber();
  for (;;) {
    if (!running) {
      if (from > last) break;
      uint64_t sieveLast = SieveLast(from, segment.step);
      if (m_workers > 1) {
        const uint64_t runLast = last + uint64_t(segment.runRest) * segment.step;
        if (runLast < sieveLast) sieveLast = runLast;
      }
      sieve->UseSegmentShift(m_segmentShift);
      if (!sieve->Start(from, sieveLast, segment.step, &m_table)) return 0;
      scratch->step = segment.step;
    }
    bool reached = false;
    // A stop ends the segment after the sieve's piece in progress (at least
    // one after a start, whose divisions are then not for nothing); the
    // pieces read so far are its decided prefix.
    bool read = false;
    while (!error->load() && !(read && stop->load()) && sieve->Next(last)) {
      read = true;
      if (!AddSievedPrimes(*sieve, first, shift, scratch, result)) {
        scratch->step = 0;
        return 0;
      }
      decidedLast = sieve->SegmentLast();
      if (decidedLast == last) {
        reached = true;
        break;
      }
    }
    if (sieve->Failed()) return 0;
    if (reached) break;
    if (stop->load() || error->load()) {
      scratch->step = 0;  // read only in part: the next segment starts again
      // The candidates up to the last number read are decided.
      result->candidates =
          decidedLast + 1 > first ? static_cast<uint32_t>((decidedLast - first) / segment.step + 1) : 0;
      break;
    }
    // The sieve's run ended before last: on with a new one.
    from = sieve->SegmentLast() + segment.step;
    running = false;
  }
  return 1;
}
