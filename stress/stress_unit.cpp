/*
 * Computes one window of known answer on the calling thread and checks the prime count and the
 * result stream's checksum against the answer table. The sequence number alone picks the variant
 * and the window, so equal numbers repeat the same work. The two sieves live in the runner and are
 * reused without a lock, so each thread needs its own runner.
 */
#include "stress/stress_unit.h"

#include <chrono>

#include "stress/stress_answers.h"
#include "stress/stress_options.h"

namespace {

// The injected fault: bit 13 of the stream's second word (a residue word,
// or the second prime), so it is a result's bit, not an index's.
constexpr uint64_t kInjectWord = 1;
constexpr unsigned kInjectBit = 13;

using Clock = std::chrono::steady_clock;

}  // namespace

StressUnitRunner::StressUnitRunner() = default;
StressUnitRunner::~StressUnitRunner() = default;

// Run does not ask this before it picks the IFMA back end.
bool StressIfmaAvailable() { return wb_backend_available(WB_BACKEND_IFMA) != 0; }

StressUnitResult StressUnitRunner::Run(int workload, uint64_t sequence, bool inject) {
  const Clock::time_point start = Clock::now();
  StressUnitResult result;
  result.workload = workload;
  result.injected = inject;
  StressResultStream stream;
  if (inject) stream.InjectFlip(kInjectWord, kInjectBit);
  const bool second = sequence % 2 == 1;
  // Sequence 7 is odd, so it takes the second variant with turn 3; a table of two windows then
  // gives index 1.
  const uint64_t turn = sequence / 2;
  if (workload == STRESS_SIEVE) {
    const std::vector<SieveWindowAnswer>& answers = SieveWindowAnswers();
    const std::size_t index = turn % answers.size();
    const SieveWindowAnswer& answer = answers[index];
    // A reference to the member, so the sieve built on first use stays for later units; its
    // construction counts into that unit's seconds.
    std::unique_ptr<SieveWindowRunner>& sieve = second ? m_memorySieve : m_cacheSieve;
    if (!sieve) {
      sieve = std::make_unique<SieveWindowRunner>(second ? MEMORY_SEGMENT_SHIFT
                                                         : CACHE_SEGMENT_SHIFT);
    }
    result.unit = std::string(second ? "sieve-memory/" : "sieve-cache/") + std::to_string(index);
    // Both ends belong to the window: 10 to 19 gives 10 candidates.
    result.candidates = answer.window.last - answer.window.first + 1;
    result.expectedPrimes = answer.primes;
    result.expectedChecksum = answer.checksum;
    result.foundPrimes = sieve->Run(answer.window, &stream);
  } else {
    const int bits = second ? 1024 : 512;
    const std::vector<PrimeWindowAnswer>& answers = PrimeWindowAnswers(bits);
    const std::size_t index = turn % answers.size();
    const PrimeWindowAnswer& answer = answers[index];
    result.unit = std::string(StressWorkloadName(workload)) + "-" + std::to_string(bits) + "/" +
                  std::to_string(index);
    result.candidates = answer.window.candidates;
    result.expectedPrimes = answer.primes;
    if (workload == STRESS_BENCH) {
      result.expectedChecksum = answer.primeChecksum;
      result.foundPrimes = TestPrimeWindowBench(answer.window, &stream);
    } else {
      // Every workload but the sieve and STRESS_BENCH is checked by residues.
      result.expectedChecksum = answer.residueChecksum;
      result.foundPrimes = static_cast<int64_t>(
          workload == STRESS_IFMA
              ? TestPrimeWindowBatch(answer.window, WB_BACKEND_IFMA, &stream)
              : TestPrimeWindowWords(answer.window, FastestScalarFamily(), &stream));
    }
  }
  result.foundChecksum = stream.Checksum();
  result.undecided = result.foundPrimes < 0;
  // Compared as signed values, so a count of -1 matches no real answer. An undecided unit
  // therefore has ok false too: look at undecided before counting an error.
  result.ok = result.foundPrimes == static_cast<int64_t>(result.expectedPrimes) &&
              result.foundChecksum == result.expectedChecksum;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}
