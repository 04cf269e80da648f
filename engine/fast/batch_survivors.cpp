#include "engine/fast/batch_survivors.h"

#include <new>

#include "engine/fast/segment_search.h"
#include "words/mw_lucas.h"
#include "words/mw_prime.h"

namespace {

bool Ending(const std::atomic<int32_t>* stop, const std::atomic<int32_t>* error) {
  return stop->load() || error->load();
}

}  // namespace

CBatchSurvivors::CBatchSurvivors(WbBackEnd backEnd, MwRandomSource random)
    : m_backEnd(backEnd),
      m_context(new (std::nothrow) WbContext),
      m_secondContext(new (std::nothrow) WbContext),
      m_workspace(new (std::nothrow) WbWorkspace),
      m_draws(random) {}

CBatchSurvivors::~CBatchSurvivors() {
  delete m_context;
  delete m_secondContext;
  delete m_workspace;
}

// Up to two groups: the second, when there is one, is tested at once with
// the first (their steps interleave where the digit count allows).
void CBatchSurvivors::TestBaseTwo(Lanes* lanes, const int* count, unsigned* pass) {
  WbContext* const contexts[2] = {m_context, m_secondContext};
  const int groups = count[1] > 0 ? 2 : 1;
  for (int g = 0; g < groups; ++g) {
    for (int l = 0; l < count[g]; ++l) lanes[g].values[l] = lanes[g].value[l];
    // Base 2 needs no conversion into Montgomery form: no R^2.
    wb_init_base2(contexts[g], lanes[g].values, count[g], lanes[g].words, m_backEnd);
  }
  if (groups == 2) {
    wb_strong_test_base2_pair(m_context, m_secondContext, pass);
  } else {
    pass[0] = wb_strong_test_base2(m_context);
    pass[1] = 0;
  }
}

int CBatchSurvivors::Decide(const SegmentTask& segment, const uint8_t* composite, int rounds,
                            SegmentResult* result, const std::atomic<int32_t>* stop,
                            const std::atomic<int32_t>* error) {
  m_passedCount = 0;
  // Two groups of eight, tested to base 2 at once.
  Lanes lanes[2];
  uint32_t position[2 * WB_LANES];
  int count = 0;
  // The rounds draw nothing that base 2 would, so the rounds of the
  // candidates that passed so far may run before the next groups' base 2.
  const auto testGroup = [&] {
    const int counts[2] = {count < WB_LANES ? count : WB_LANES,
                           count > WB_LANES ? count - WB_LANES : 0};
    unsigned pass[2];
    TestBaseTwo(lanes, counts, pass);
    for (int k = 0; k < count; ++k) {
      if (pass[k / WB_LANES] >> (k % WB_LANES) & 1) m_passed[m_passedCount++] = position[k];
    }
    count = 0;
    if (m_passedCount + 2 * WB_LANES <= PASSED_CAPACITY) return 1;
    const int tested = TestRounds(segment, rounds > 0 ? rounds : 4, result, stop, error);
    m_passedCount = 0;
    return tested;
  };
  for (uint32_t i = 0; i < segment.count; ++i) {
    if (composite[i]) continue;
    Lanes& group = lanes[count / WB_LANES];
    if (count % WB_LANES == 0) group.words = 0;
    position[count] = i;
    const int words = SegmentCandidate(segment, i, group.value[count % WB_LANES]);
    if (words > group.words) group.words = words;
    if (++count < 2 * WB_LANES) continue;
    // A test takes long beside the sieve: a stop or an error ends the
    // segment between two groups.
    if (Ending(stop, error)) return 1;
    if (!testGroup()) return 0;
  }
  if (count > 0 && !testGroup()) return 0;  // the last group, padded
  return TestRounds(segment, rounds > 0 ? rounds : 4, result, stop, error);
}

// The rounds of the candidates that passed base 2, as the sequence (first
// candidate, round 1), (first candidate, round 2), ..., (second candidate,
// round 1), ... taken eight pairs at a time, each pair's base drawn in that
// order. A candidate is prime when its last round passes. When a round
// fails, its candidate's later rounds are not needed: the draws from there
// on are handed out again, and the sequence goes on with the next
// candidate, as the test of one candidate at a time goes on.
int CBatchSurvivors::TestRounds(const SegmentTask& segment, int rounds, SegmentResult* result,
                                const std::atomic<int32_t>* stop,
                                const std::atomic<int32_t>* error) {
  m_probableCount = 0;
  struct Pair {
    uint32_t candidate;  // in m_passed
    int round;
    int words;
    size_t drawsEnd;  // the draws up to its base's last
  };
  Pair pairs[WB_LANES];
  Lanes lanes;
  uint32_t candidate = 0;
  int round = 0;
  while (candidate < m_passedCount) {
    if (Ending(stop, error)) return 1;
    int count = 0;
    lanes.words = 0;
    for (; count < WB_LANES && candidate < m_passedCount; ++count) {
      Pair& pair = pairs[count];
      pair.candidate = candidate;
      pair.round = round;
      pair.words = SegmentCandidate(segment, m_passed[candidate], lanes.value[count]);
      mw_random_base(lanes.base[count], lanes.value[count], pair.words, m_draws.Source());
      pair.drawsEnd = m_draws.Mark();
      lanes.values[count] = lanes.value[count];
      lanes.bases[count] = lanes.base[count];
      if (pair.words > lanes.words) lanes.words = pair.words;
      if (++round == rounds) {
        round = 0;
        ++candidate;
      }
    }
    if (!m_draws.IsIntact()) return 0;
    // A base has the words of its candidate; the lanes' arrays have the most
    // of any lane, so the shorter bases need zero words above them.
    for (int l = 0; l < count; ++l) {
      for (int i = pairs[l].words; i < lanes.words; ++i) lanes.base[l][i] = 0;
    }
    wb_init(m_context, lanes.values, count, lanes.words, m_backEnd);
    const unsigned pass = wb_strong_test(m_context, lanes.bases, m_workspace);
    for (int l = 0; l < count; ++l) {
      const Pair& pair = pairs[l];
      if (pass >> l & 1) {
        if (pair.round == rounds - 1) m_probable[m_probableCount++] = m_passed[pair.candidate];
        continue;
      }
      m_draws.Rewind(pair.drawsEnd);
      candidate = pair.candidate + 1;
      round = 0;
      break;
    }
    m_draws.Settle();
  }
  return TestLucas(segment, result, stop, error);
}

// The strong Lucas test of the candidates whose rounds all passed, eight at
// a time; those that pass are the segment's primes, added in their order.
// With base 2 it makes the Baillie-PSW test, as mw_is_prime decides. It
// draws nothing. The candidates with Q = -1 (D = 5, about every other one)
// are grouped apart: their batches need no powers of Q.
int CBatchSurvivors::TestLucas(const SegmentTask& segment, SegmentResult* result,
                               const std::atomic<int32_t>* stop,
                               const std::atomic<int32_t>* error) {
  uint8_t prime[PASSED_CAPACITY];
  int64_t q[PASSED_CAPACITY];
  uint32_t waiting[2][PASSED_CAPACITY];  // by kind: Q = -1, other Q
  uint32_t waitingCount[2] = {0, 0};
  Lanes lanes;
  for (uint32_t k = 0; k < m_probableCount; ++k) {
    const int words = SegmentCandidate(segment, m_probable[k], lanes.value[0]);
    // The search for Q decides squares and shared factors (composite) and
    // an n that is a D itself (prime) without the test.
    prime[k] = uint8_t(mw_selfridge_q(lanes.value[0], words, &q[k]));
    if (prime[k] && q[k] != 0) waiting[q[k] == -1 ? 0 : 1][waitingCount[q[k] == -1 ? 0 : 1]++] = k;
  }
  for (int kind = 0; kind < 2; ++kind) {
    for (uint32_t first = 0; first < waitingCount[kind]; first += WB_LANES) {
      if (Ending(stop, error)) return 1;
      const uint32_t left = waitingCount[kind] - first;
      const int count = left < WB_LANES ? int(left) : WB_LANES;
      int64_t laneQ[WB_LANES];
      lanes.words = 0;
      for (int l = 0; l < count; ++l) {
        const uint32_t k = waiting[kind][first + l];
        const int words = SegmentCandidate(segment, m_probable[k], lanes.value[l]);
        if (words > lanes.words) lanes.words = words;
        lanes.values[l] = lanes.value[l];
        laneQ[l] = q[k];
      }
      wb_init(m_context, lanes.values, count, lanes.words, m_backEnd);
      const unsigned pass = wb_strong_lucas_test(m_context, laneQ);
      for (int l = 0; l < count; ++l) prime[waiting[kind][first + l]] = uint8_t(pass >> l & 1);
    }
  }
  for (uint32_t k = 0; k < m_probableCount; ++k) {
    if (!prime[k]) continue;
    uint64_t value[MW_MAX_WORDS];
    const int words = SegmentCandidate(segment, m_probable[k], value);
    if (!SegmentResultAddPrime(result, m_probable[k], value, words)) return 0;
  }
  return 1;
}
