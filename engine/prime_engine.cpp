#include "engine/prime_engine.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "bignum/bignum.h"
#include "engine/fast/segment_round.h"
#include "engine/fast/segment_search.h"
#include "engine/sieve_product.h"
#include "words/mw_decimal.h"

namespace {

// Candidates and counters live modulo 2^1024, so every product of two
// values below a candidate stays within a BigNum.
constexpr int COUNTER_BITS = 1024;

bool IsAtLeastTwo(const BigNum* x) {
  return x->sign == 1 && (x->count > 1 || x->limbs[0] >= 2);
}

bool IsOne(const BigNum* x) { return x->sign == 1 && x->count == 1 && x->limbs[0] == 1; }

uint64_t Low64(const BigNum* x) {
  uint64_t low = 0;
  for (int i = x->count < 4 ? x->count : 4; i-- > 0;) low = low << 16 | x->limbs[i];
  return low;
}

}  // namespace

CPrimeEngine::CPrimeEngine()
    : m_stop(0),
      m_aborted(0),
      m_error(0),
      m_overflow(0),
      m_workers(nullptr),
      m_threadCount(0),
      m_threads(nullptr),
      m_turnEvents(nullptr),
      m_rounds(4),
      m_search(nullptr) {
  m_oldestEnd = m_newestEnd = m_unlinked = WorkerLink{nullptr, nullptr, 0};
  bn_set_u16(&m_sieveProduct, 1);
  // A new engine starts from 0; Reset starts from 2.
  ClearSettings(0);
}

void CPrimeEngine::ClearSettings(uint16_t start) {
  bn_set_u16(&m_next, start);
  bn_set_u16(&m_handedOut, 0);
  bn_set_u16(&m_tested, 0);
  bn_set_u16(&m_primeCount, 0);
  bn_set_u16(&m_countLimit, 0);
  bn_set_u16(&m_primeLimit, 0);
  m_oddOnly = 0;
  m_primeCallback = nullptr;
  m_primeCallbackData = nullptr;
  m_blockCallback = nullptr;
  m_blockCallbackData = nullptr;
  m_blockForm = PRIME_TEXT_NONE;
  m_gate = nullptr;
  m_finishCallback = nullptr;
  m_finishCallbackData = nullptr;
  m_strategy = TEST_SPECIFIED;
  m_hasEnd = 0;
  bn_set_u16(&m_end, 0);
  m_sieveLimit = 0;
  PublishCounters();
}

CPrimeEngine::~CPrimeEngine() { ReleaseRun(); }

void CPrimeEngine::ReleaseRun() {
  // Taken out under the lock, closed outside it: closing waits for a thread
  // to end, and an ending worker may still need the lock.
  m_lock.Enter();
  ThreadHandle* threads = m_threads;
  uint32_t threadCount = m_threadCount;
  WorkerLink* workers = m_workers;
  AutoResetEvent* turnEvents = m_turnEvents;
  m_threads = nullptr;
  m_threadCount = 0;
  m_workers = nullptr;
  m_turnEvents = nullptr;
  m_lock.Leave();
  if (threads) {
    for (uint32_t k = 0; k < threadCount; ++k) CloseThread(threads[k]);
  }
  delete[] threads;
  delete[] workers;
  delete[] turnEvents;
  // Every worker has ended: nothing reads the segment search any more.
  CSegmentSearch* search;
  {
    CriticalSectionLock hold(m_lock);
    search = m_search;
    m_search = nullptr;
  }
  delete search;
}

void CPrimeEngine::Reset() {
  ReleaseRun();
  CriticalSectionLock hold(m_lock);
  ClearSettings(2);
}

void CPrimeEngine::SetLimit(int kind, uint32_t value) {
  CriticalSectionLock hold(m_lock);
  if (kind == LIMIT_COUNT) {
    bn_set_u32(&m_countLimit, value);
  } else if (kind == LIMIT_PRIMES) {
    bn_set_u32(&m_primeLimit, value);
  }
}

namespace {

// 2^1024 - 1 in decimal, made once: the conversion takes a third of a
// millisecond, and a cluster's rank sets a range for every piece of its
// part. Empty when memory was short.
struct LargestValueText {
  char digits[COUNTER_BITS / 3 + 2] = {};  // 309 digits and the end
  size_t length = 0;

  LargestValueText() {
    BigNum largest;
    largest.sign = 1;
    largest.count = COUNTER_BITS / 16;
    for (int i = 0; i < largest.count; ++i) largest.limbs[i] = 0xFFFF;
    char* text = bn_to_decimal(&largest);
    if (!text) return;
    length = std::strlen(text);
    if (length < sizeof digits) std::memcpy(digits, text, length + 1);
    else length = 0;
    bn_free(text);
  }
};

// Parses a start or end value: at most 2^1024 - 1, 309 characters at most,
// compared as text with that number's digits when it has 309; then the
// parser's rules. Returns 1 when accepted.
int ParseValueText(const char* text, BigNum* value) {
  if (!text) return 0;
  static const LargestValueText largest;
  if (largest.length == 0) return 0;
  // Textual first: the parser reads any length, so a long text is refused
  // before it is parsed.
  size_t length = std::strlen(text);
  int accepted = length < largest.length ||
                 (length == largest.length && std::strcmp(text, largest.digits) <= 0);
  if (accepted) accepted = bn_from_decimal(value, text, COUNTER_BITS) == BN_OK;
  return accepted ? 1 : 0;
}

}  // namespace

int CPrimeEngine::SetStartValue(const char* text) {
  BigNum value;
  if (!ParseValueText(text, &value)) return 0;
  CriticalSectionLock hold(m_lock);
  bn_copy(&m_next, &value);
  return 1;
}

int CPrimeEngine::SetEndValue(const char* text) {
  BigNum value;
  bn_set_u16(&value, 0);
  const int clear = !text || !*text;
  if (!clear && !ParseValueText(text, &value)) return 0;
  CriticalSectionLock hold(m_lock);
  m_hasEnd = clear ? 0 : 1;
  bn_copy(&m_end, &value);
  return 1;
}

void CPrimeEngine::SetTestStrategy(int strategy) {
  CriticalSectionLock hold(m_lock);
  m_strategy = strategy == TEST_FAST ? TEST_FAST : TEST_SPECIFIED;
}

void CPrimeEngine::SetSieveLimit(uint32_t limit) {
  CriticalSectionLock hold(m_lock);
  m_sieveLimit = limit;
}

int CPrimeEngine::SetStartBits(int bits, int odd) {
  if (bits < 0 || bits > COUNTER_BITS) return 0;
  BigNum value;
  bn_set_u16(&value, 0);
  if (bits > 0) {
    value.count = (bits + 15) / 16;
    for (int i = 0; i < value.count; ++i) value.limbs[i] = 0;
    value.limbs[value.count - 1] = static_cast<uint16_t>(1u << ((bits - 1) % 16));
  }
  if (odd) value.limbs[0] |= 1;
  CriticalSectionLock hold(m_lock);
  bn_copy(&m_next, &value);
  return 1;
}

void CPrimeEngine::SetOddOnly(int on) {
  CriticalSectionLock hold(m_lock);
  m_oddOnly = on;
}

void CPrimeEngine::SetRounds(int rounds) {
  CriticalSectionLock hold(m_lock);
  m_rounds = rounds > 0 ? rounds : 4;
}

void CPrimeEngine::SetPrimeCallback(PrimeCallback callback, void* data) {
  CriticalSectionLock hold(m_lock);
  m_primeCallback = callback;
  m_primeCallbackData = data;
  m_blockCallback = nullptr;
  m_blockCallbackData = nullptr;
  m_blockForm = PRIME_TEXT_NONE;
}

void CPrimeEngine::SetPrimeBlockCallback(PrimeBlockCallback callback, const TextForm& form, void* data) {
  CriticalSectionLock hold(m_lock);
  const bool delivers = callback && form.HasText();
  m_blockCallback = delivers ? callback : nullptr;
  m_blockCallbackData = delivers ? data : nullptr;
  m_blockForm = delivers ? form : TextForm();
  m_primeCallback = nullptr;
  m_primeCallbackData = nullptr;
}

void CPrimeEngine::SetDeliveryGate(CDeliveryGate* gate) {
  CriticalSectionLock hold(m_lock);
  m_gate = gate;
}

bool CPrimeEngine::Ordered() const { return m_primeCallback || m_blockCallback; }

void CPrimeEngine::SetFinishCallback(FinishCallback callback, void* data) {
  CriticalSectionLock hold(m_lock);
  m_finishCallback = callback;
  m_finishCallbackData = data;
}

// The owner's side of the fast path's round (engine/fast/segment_round.h):
// the hand-out point, the counters, the limits and the run's end, all
// with m_lock held.
class CPrimeEngine::FastRoundOwner final : public CRoundOwner {
 public:
  explicit FastRoundOwner(CPrimeEngine& engine) : m_engine(engine) {}

  static uint32_t Proc(void* param) {
    CPrimeEngine& engine = *static_cast<CPrimeEngine*>(param);
    int rounds = 4;
    int ordered = 0;
    const int index = engine.RegisterWorker(&rounds, &ordered);
    // Set before the workers start and deleted after they end; the
    // registration took the lock after they were set.
    FastRoundOwner owner(engine);
    CSegmentRound round(*engine.m_search, owner, engine.m_roundSetup, index, rounds);
    round.Run();
    return 0;
  }

  HandOutPoint HandOutFrom() override {
    CPrimeEngine& e = m_engine;
    return HandOutPoint{&e.m_next, e.m_oddOnly, e.m_hasEnd ? &e.m_end : nullptr};
  }

  void HandedOut(uint64_t candidates, uint32_t step) override {
    CPrimeEngine& e = m_engine;
    int wrapped = e.AddCountToCounter(&e.m_handedOut, candidates);
    // Past 2^1024 - 1 to 0, or to 1. A run stays below 2^64 numbers (the
    // wheel's end there at the latest; above it runs are short).
    wrapped |= e.AddCountToCounter(&e.m_next, candidates * step);
    if (wrapped) e.m_overflow = 1;
    e.PublishCounter(e.m_handedOut, e.m_handedOutShown);
  }

  uint64_t PrimeRoom() override {
    CPrimeEngine& e = m_engine;
    if (bn_compare(&e.m_primeLimit, &BN_ZERO) == 0 || bn_compare(&e.m_countLimit, &BN_ZERO) != 0) {
      return ~uint64_t(0);
    }
    return bn_compare(&e.m_primeCount, &e.m_primeLimit) >= 0 ? 0
                                                          : Low64(&e.m_primeLimit) - Low64(&e.m_primeCount);
  }

  void Count(uint32_t decided, uint32_t primes) override {
    CPrimeEngine& e = m_engine;
    int wrapped = e.AddCountToCounter(&e.m_tested, decided);
    wrapped |= e.AddCountToCounter(&e.m_primeCount, primes);
    if (wrapped) e.m_overflow = 1;
    // The tested counter before the primes: a query reads them the other
    // way round, so it never sees more primes than candidates tested.
    e.PublishCounter(e.m_tested, e.m_testedShown);
    if (primes) e.PublishCounter(e.m_primeCount, e.m_primesShown);
  }

  void Finish() override { m_engine.FinishRun(); }
  void WakeGate() override { m_engine.WakeGate(); }

 private:
  CPrimeEngine& m_engine;
};

int CPrimeEngine::Start(uint32_t threads, int releaseLock) {
  ReleaseRun();
  BigNum start;
  bool fast = false;
  SegmentSearchSetup setup{threads, &start, 0, 0, PRIME_TEXT_NONE, 0, &m_stop, &m_error, nullptr};
  {
    CriticalSectionLock hold(m_lock);
    m_stop = 0;
    m_aborted = 0;
    m_overflow = 0;
    if (threads == 0) {
      m_error = 0;
      return 0;
    }
    bn_copy(&start, &m_next);
    fast = m_strategy == TEST_FAST;
    setup.sieveLimit = m_sieveLimit;
    setup.countLimit = Low64(&m_countLimit);
    // A prime limit (the count limit wins) may end the run inside a
    // segment, at a prime whose position it needs; so does a text callback
    // that refuses a prime.
    const bool primeLimit =
        bn_compare(&m_countLimit, &BN_ZERO) == 0 && bn_compare(&m_primeLimit, &BN_ZERO) != 0;
    setup.withPositions = primeLimit || m_primeCallback ? 1 : 0;
    // The workers write lines for the text callback too (each line end
    // becomes its text's end at delivery), and for the newest form under a
    // prime limit, whose last prime delivered need not be its segment's.
    if (m_primeCallback || (m_blockForm.newest && primeLimit)) {
      setup.textForm = PRIME_TEXT_LF;
    } else {
      setup.textForm = m_blockForm;
    }
    setup.end = m_hasEnd ? &m_end : nullptr;
    setup.rounds = m_rounds;
    m_roundSetup = RoundSetup{&m_lock, &m_stop, &m_error, m_gate, m_primeCallback, m_blockCallback,
                              m_blockForm, m_primeCallback ? m_primeCallbackData : m_blockCallbackData};
    PublishCounters();
  }
  // No worker exists yet; the threads created below see the product or the
  // segment search.
  if (!fast) {
    MakeSieveProduct(&m_sieveProduct, bn_bit_length(&start) - 1);
  } else {
    CSegmentSearch* search = new (std::nothrow) CSegmentSearch;
    if (!search || !search->Prepare(setup)) {
      delete search;
      CriticalSectionLock hold(m_lock);
      m_error = 0;
      return 0;
    }
    CriticalSectionLock hold(m_lock);
    m_search = search;
  }

  ThreadHandle* handles = new (std::nothrow) ThreadHandle[threads]();
  WorkerLink* workers = handles ? new (std::nothrow) WorkerLink[threads]() : nullptr;
  AutoResetEvent* turnEvents = workers ? new (std::nothrow) AutoResetEvent[threads] : nullptr;
  if (!turnEvents) {
    delete[] workers;
    delete[] handles;
    ReleaseRun();
    CriticalSectionLock hold(m_lock);
    m_error = 0;
    return 0;
  }

  // Every worker blocks on the lock at its first step, so each one finds its
  // identifier written and the list made.
  m_lock.Enter();
  m_threads = handles;
  m_workers = workers;
  m_turnEvents = turnEvents;
  m_threadCount = threads;
  uint32_t created = 0;
  while (created < threads) {
    WorkerLink* record = &m_workers[created];
    record->next = record->prev = &m_unlinked;
    m_threads[created] = CreateThread(fast ? &FastRoundOwner::Proc : &CPrimeEngine::WorkerProc,
                                      this, &record->threadId);
    m_error = m_threads[created] ? 0 : 1;
    if (!m_threads[created]) break;
    ++created;
  }
  m_newestEnd.next = &m_oldestEnd;
  m_oldestEnd.prev = &m_newestEnd;
  m_oldestEnd.next = &m_unlinked;
  m_newestEnd.prev = &m_unlinked;

  if (created == threads) {
    if (releaseLock) m_lock.Leave();
    return 1;
  }
  // The error flag makes each created worker end at its first hand-in.
  m_threadCount = created;
  m_lock.Leave();
  if (created > 0) WaitInGroups(created, INFINITE);
  ReleaseRun();
  return 0;
}

void CPrimeEngine::Unlock() { m_lock.Leave(); }

uint32_t CPrimeEngine::WaitInGroups(uint32_t count, uint32_t timeoutMs) {
  uint32_t first = 0;
  while (count - first > MAXIMUM_WAIT_OBJECTS) {
    uint32_t result = WaitForThreads(MAXIMUM_WAIT_OBJECTS, m_threads + first, timeoutMs);
    if (result >= WAIT_OBJECT_0 + MAXIMUM_WAIT_OBJECTS) return result;
    first += MAXIMUM_WAIT_OBJECTS;
  }
  return WaitForThreads(count - first, m_threads + first, timeoutMs);
}

uint32_t CPrimeEngine::Wait() {
  if (!m_threads) return WAIT_FAILED;
  return WaitInGroups(m_threadCount, INFINITE);
}

int CPrimeEngine::IsRunning() {
  if (!m_threads) return 0;
  uint32_t result = WaitInGroups(m_threadCount, 0);
  return result >= WAIT_OBJECT_0 + MAXIMUM_WAIT_OBJECTS ? 1 : 0;
}

int CPrimeEngine::GetCounters(uint32_t* handedOut, uint32_t* tested, uint32_t* primes) {
  uint64_t wide[3];
  const int fits = GetCounters64(&wide[0], &wide[1], &wide[2]);
  *handedOut = static_cast<uint32_t>(wide[0]);
  *tested = static_cast<uint32_t>(wide[1]);
  *primes = static_cast<uint32_t>(wide[2]);
  return fits && (wide[0] | wide[1] | wide[2]) <= UINT32_MAX ? 1 : 0;
}

int CPrimeEngine::GetCounters64(uint64_t* handedOut, uint64_t* tested, uint64_t* primes) {
  // No lock: a worker may hold it for a whole delivery. In the order
  // opposite to the counting's, so primes <= tested <= handed out holds.
  *primes = m_primesShown.load();
  *tested = m_testedShown.load();
  *handedOut = m_handedOutShown.load();
  return m_countersFit.load();
}

void CPrimeEngine::PublishCounters() {
  m_handedOutShown.store(Low64(&m_handedOut));
  m_testedShown.store(Low64(&m_tested));
  m_primesShown.store(Low64(&m_primeCount));
  m_countersFit.store(CountersFit());
}

int CPrimeEngine::CountersFit() const {
  // At most four limbs: below 2^64.
  return m_handedOut.count <= 4 && m_tested.count <= 4 && m_primeCount.count <= 4 ? 1 : 0;
}

void CPrimeEngine::PublishCounter(const BigNum& counter, std::atomic<uint64_t>& shown) {
  shown.store(Low64(&counter));
  // The flag is looked at again only when this counter disagrees with it:
  // it crossed 2^64, or it wrapped past 2^1024 - 1 to a small value.
  if ((counter.count <= 4 ? 1 : 0) != m_countersFit.load()) m_countersFit.store(CountersFit());
}

void CPrimeEngine::GetFlags(int* aborted, int* error) {
  *aborted = m_aborted.load();
  *error = m_error.load();
}

// Stop and Abort take no lock either: the flags are atomic, and the gate
// has a lock of its own.
void CPrimeEngine::Stop() {
  m_stop = 1;
  WakeGate();
}

void CPrimeEngine::Abort() {
  m_aborted = 1;
  m_stop = 1;
  WakeGate();
}

void CPrimeEngine::WakeGate() {
  if (CDeliveryGate* gate = m_gate.load()) gate->Wake();
}

int CPrimeEngine::IsOverflow() { return m_overflow.load(); }

int CPrimeEngine::AddToCounter(BigNum* counter, const BigNum* increment) {
  // Only a non-negative value can wrap past 2^1024 - 1; a negative start
  // value climbing towards 0 loses bits without wrapping.
  bool couldWrap = counter->sign == 1;
  int bitsBefore = bn_bit_length(counter);
  bn_add(counter, counter, increment);
  bn_truncate_bits(counter, COUNTER_BITS);
  return couldWrap && bn_bit_length(counter) < bitsBefore ? 1 : 0;
}

int CPrimeEngine::AddCountToCounter(BigNum* counter, uint64_t increment) {
  if (increment == 0) return 0;
  BigNum step;
  step.sign = 1;
  step.count = 1;
  for (int i = 0; i < 4; ++i) {
    step.limbs[i] = static_cast<uint16_t>(increment >> (16 * i));
    if (step.limbs[i] != 0) step.count = i + 1;
  }
  return AddToCounter(counter, &step);
}

uint32_t CPrimeEngine::WorkerProc(void* param) {
  CPrimeEngine* engine = static_cast<CPrimeEngine*>(param);
  int rounds = 4;
  int ordered = 0;
  int index = engine->RegisterWorker(&rounds, &ordered);
  // The worker's own scratch; a sign word of 0 means "no candidate yet", so
  // the first hand-in counts nothing.
  BigNum candidate;
  BigNum divisor;
  bn_set_u16(&candidate, 0);
  candidate.sign = 0;
  int result = engine->Exchange(index, &candidate, 0, 0, nullptr);
  while (result) {
    int isPrime = IsAtLeastTwo(&candidate) ? 1 : 0;
    int allocFailed = 0;
    if (isPrime) {
      // A common factor proves the candidate composite only when it is a
      // proper divisor: after a wrap (or from a negative start) the small
      // candidates are themselves factors of the product.
      bn_gcd(&divisor, &candidate, &engine->m_sieveProduct);
      isPrime = IsOne(&divisor) || bn_compare(&divisor, &candidate) == 0 ? 1 : 0;
    }
    if (isPrime) {
      BigNumModContext* context = bn_mod_context_new(&candidate);
      if (!context) {
        allocFailed = 1;
      } else {
        isPrime = bn_is_probable_prime_ctx(&candidate, context, rounds);
        bn_free(context);
      }
    }
    // With ordered delivery a prime's text is formatted here, outside the
    // engine lock, where the division by ten costs no other worker a wait;
    // null when the text could not be allocated (then its turn fails).
    char* text = ordered && isPrime && !allocFailed ? bn_to_decimal(&candidate) : nullptr;
    result = engine->Exchange(index, &candidate, isPrime, allocFailed, text);
    bn_free(text);
  }
  return 0;
}

int CPrimeEngine::RegisterWorker(int* rounds, int* ordered) {
  uint32_t id = GetCurrentThreadId();
  CriticalSectionLock hold(m_lock);
  int index = 0;
  for (uint32_t k = 0; k < m_threadCount; ++k) {
    if (m_workers[k].threadId == id) {
      index = static_cast<int>(k);
      break;
    }
  }
  *rounds = m_rounds;
  *ordered = Ordered() ? 1 : 0;
  return index;
}

int CPrimeEngine::Exchange(int index, BigNum* candidate, int isPrime, int allocFailed,
                           const char* text) {
  WorkerLink* record = &m_workers[index];
  int notOldest = 0;
  int result = 0;
  for (;;) {
    if (notOldest) {
      // A pass of another worker sets this event once this record is the
      // oldest; the time-out only lets this worker notice a stop or an error.
      while (m_turnEvents[index].Wait(1) == WAIT_TIMEOUT && !m_error.load() && !m_stop.load()) {
      }
      notOldest = 0;
    }
    CriticalSectionLock hold(m_lock);
    if (allocFailed) m_error = 1;
    if (!m_error && !m_stop) {
      if (Ordered() && isPrime) {
        if (record->next != &m_oldestEnd) {
          notOldest = 1;
        } else if (!text) {
          m_error = 1;  // the prime's text could not be allocated
        } else {
          m_error = DeliverOne(text) ? 0 : 1;
        }
      }
      if (!m_error && !notOldest) {
        int wrapped = AddToCounter(&m_tested, candidate->sign == 1 ? &BN_ONE : &BN_ZERO);
        wrapped |= AddToCounter(&m_primeCount, isPrime ? &BN_ONE : &BN_ZERO);
        // Before the limit test: the finish callback may read them. Only
        // what moved: this runs after every candidate of the benchmark.
        if (candidate->sign == 1) PublishCounter(m_tested, m_testedShown);
        if (isPrime) PublishCounter(m_primeCount, m_primesShown);
        int reached = 0;
        if (bn_compare(&m_countLimit, &BN_ZERO) != 0) {
          reached = bn_compare(&m_tested, &m_countLimit) >= 0;
        } else if (bn_compare(&m_primeLimit, &BN_ZERO) != 0) {
          reached = bn_compare(&m_primeCount, &m_primeLimit) >= 0;
        }
        if (reached) {
          FinishRun();
        } else if (m_hasEnd && bn_compare(&m_next, &m_end) >= 0) {
          // Nothing is left below the end: this worker leaves, and the run
          // ends when the last one has handed in its candidate.
        } else {
          bn_copy(candidate, &m_next);
          bool odd = (m_next.limbs[0] & 1) != 0;
          wrapped |= AddToCounter(&m_next, m_oddOnly && odd ? &BN_TWO : &BN_ONE);
          wrapped |= AddToCounter(&m_handedOut, &BN_ONE);
          result = 1;
        }
        if (wrapped) m_overflow = 1;
        if (result) PublishCounter(m_handedOut, m_handedOutShown);
        // Unlink (the first time only m_unlinked is written) and insert at
        // the newest end.
        record->prev->next = record->next;
        record->next->prev = record->prev;
        record->next = m_newestEnd.next;
        record->prev = &m_newestEnd;
        m_newestEnd.next->prev = record;
        m_newestEnd.next = record;
      }
    }
    if (Ordered()) WakeOldest();
    if (!notOldest || m_error || m_stop) return result;
  }
}

int CPrimeEngine::DeliverOne(const char* text) {
  if (m_primeCallback) return m_primeCallback(text, m_primeCallbackData);
  const size_t digits = std::strlen(text);
  PrimeBlock block{text, digits, 1, false, 0, digits};
  if (m_blockForm.newest) return m_blockCallback(&block, m_blockCallbackData);
  // A line of the run's form: the digits (at most those of 2^1024 - 1) and
  // the line end.
  char line[MW_DECIMAL_CHARS + 2];
  std::memcpy(line, text, digits);
  std::memcpy(line + digits, m_blockForm.LineEnd(), m_blockForm.lineEndBytes);
  block.text = line;
  block.bytes = digits + m_blockForm.lineEndBytes;
  block.lines = true;
  return m_blockCallback(&block, m_blockCallbackData);
}

void CPrimeEngine::WakeOldest() {
  const WorkerLink* oldest = m_oldestEnd.prev;
  if (!oldest || oldest == &m_newestEnd) return;
  // By address, since the record carries no index; a record outside the
  // array (tests park a stand-in there) has no worker to wake.
  const auto first = reinterpret_cast<std::uintptr_t>(m_workers);
  const auto at = reinterpret_cast<std::uintptr_t>(oldest);
  if (at < first) return;
  const std::uintptr_t k = (at - first) / sizeof(WorkerLink);
  if (k < m_threadCount && &m_workers[k] == oldest) m_turnEvents[k].Set();
}

void CPrimeEngine::FinishRun() {
  if (m_stop || m_error) return;
  m_stop = 1;
  if (m_finishCallback) m_error = m_finishCallback(m_finishCallbackData) ? 0 : 1;
  WakeGate();
}
