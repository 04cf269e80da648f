// The fast path with many threads on one processor, where each thread gets
// a small share of it: the counting moves while the threads' work is in
// flight, a stop or an abort keeps exactly the tested prefix, and runs cut
// into many segments deliver every prime in order. On the emulated batch
// family, whose tests are slow enough that the candidates handed out at
// once would take minutes to decide on one processor.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "tests/common/kernel_families.h"
#include "tests/engine/engine_fast_run.h"
#include "tests/engine/engine_gmp_text.h"

namespace {

// Narrows the calling thread, and so the workers it starts, to one of its
// processors for the object's life.
class OneProcessor {
 public:
  OneProcessor() {
    m_saved = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
    if (!m_saved) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &m_before)) continue;
      CPU_SET(cpu, &one);
      break;
    }
    m_saved = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (m_saved) sched_setaffinity(0, sizeof m_before, &m_before);
  }
  bool Pinned() const { return m_saved; }

 private:
  cpu_set_t m_before;
  bool m_saved = false;
};

// What the callbacks collected, with an event for the first delivery.
struct Watched {
  std::mutex mutex;
  std::condition_variable delivered;
  RunResult run;
  bool any = false;
};

int WatchText(const char* text, void* data) {
  Watched* w = static_cast<Watched*>(data);
  std::lock_guard<std::mutex> hold(w->mutex);
  w->run.texts.push_back(text);
  w->any = true;
  w->delivered.notify_all();
  return 1;
}

int WatchBlock(const PrimeBlock* block, void* data) {
  Watched* w = static_cast<Watched*>(data);
  std::lock_guard<std::mutex> hold(w->mutex);
  CollectBlock(block, &w->run);
  w->any = true;
  w->delivered.notify_all();
  return 1;
}

void SetDelivery(CPrimeEngine* engine, Delivery delivery, Watched* watched) {
  if (delivery == Delivery::TEXTS) {
    engine->SetPrimeCallback(WatchText, watched);
  } else {
    engine->SetPrimeBlockCallback(WatchBlock, PRIME_TEXT_CRLF, watched);
  }
}

struct StopCase {
  const char* name;
  Delivery delivery;
  bool abort;  // else Stop
};

class FastProgressTest : public ::testing::TestWithParam<StopCase> {};

// 12 threads on one processor from 2^1023: before, each took a segment of
// 65,536 candidates and none was counted before all were nearly decided
// (most of a minute here), then a whole segment at once; a stop then
// counted nothing of what was in flight.
TEST_P(FastProgressTest, CountsMoveWhileWorkIsInFlightAndAStopKeepsTheTestedPrefix) {
  if (!mw_kernel_family_available(MW_KERNELS_IFMA_EMULATED)) {
    GTEST_SKIP() << "the emulated batch family does not run on this processor";
  }
  const StopCase& c = GetParam();
  zv_test::FamilyScope emulated(MW_KERNELS_IFMA_EMULATED);
  OneProcessor pin;
  ASSERT_TRUE(pin.Pinned());
  const std::string start = PowerOfTwoText(1023);
  Watched watched;
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetLimit(LIMIT_COUNT, 100000000);
  SetDelivery(&engine, c.delivery, &watched);
  ASSERT_EQ(engine.SetStartValue(start.c_str()), 1);
  ASSERT_EQ(engine.Start(12, 1), 1);
  bool moved;
  {
    std::unique_lock<std::mutex> hold(watched.mutex);
    moved = watched.delivered.wait_for(hold, std::chrono::seconds(60), [&] { return watched.any; });
  }
  // What was counted when the first primes came: a step of a few short
  // segments, not of a whole run.
  uint64_t handedOutThen = 0, testedThen = 0, primesThen = 0;
  engine.GetCounters64(&handedOutThen, &testedThen, &primesThen);
  if (c.abort) {
    engine.Abort();
  } else {
    engine.Stop();
  }
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  ASSERT_TRUE(moved) << "nothing was counted within a minute while 12 threads shared one processor";
  EXPECT_LT(testedThen, 65536u) << "the first primes came with " << testedThen
                                << " candidates counted at once";

  uint64_t handedOut = 0, tested = 0, primes = 0;
  ASSERT_EQ(engine.GetCounters64(&handedOut, &tested, &primes), 1);
  int aborted = -1, error = -1;
  engine.GetFlags(&aborted, &error);
  EXPECT_EQ(aborted, c.abort ? 1 : 0);
  EXPECT_EQ(error, 0);
  EXPECT_GT(tested, 0u);
  EXPECT_LE(tested, handedOut);
  // Every candidate up to the first one not decided is counted, and the
  // primes delivered are exactly its primes, as many as were counted.
  const Expected expected = Enumerate(start, 0, static_cast<uint32_t>(tested), "");
  EXPECT_TRUE(DeliveredExactly(watched.run, c.delivery, expected.primes));
  EXPECT_EQ(primes, expected.primes.size());
}

INSTANTIATE_TEST_SUITE_P(Stops, FastProgressTest,
                         ::testing::Values(StopCase{"AbortWithBlocks", Delivery::CRLF_BLOCKS, true},
                                           StopCase{"StopWithTexts", Delivery::TEXTS, false}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

// Runs cut into many segments, decided by threads that share one processor,
// still give every prime of a closed range, in order, in either delivery.
TEST(FastProgressTest, RunsCutIntoManySegmentsDeliverTheWholeRange) {
  if (!mw_kernel_family_available(MW_KERNELS_IFMA_EMULATED)) {
    GTEST_SKIP() << "the emulated batch family does not run on this processor";
  }
  zv_test::FamilyScope emulated(MW_KERNELS_IFMA_EMULATED);
  OneProcessor pin;
  ASSERT_TRUE(pin.Pinned());
  const std::string start = PowerOfTwoText(511, 1);
  const std::string end = PowerOfTwoText(511, 30001);
  const Expected expected = Enumerate(start, 1, 0, end);
  for (Delivery delivery : {Delivery::TEXTS, Delivery::CRLF_BLOCKS}) {
    Watched watched;
    CPrimeEngine engine;
    engine.Reset();
    engine.SetTestStrategy(TEST_FAST);
    engine.SetOddOnly(1);
    SetDelivery(&engine, delivery, &watched);
    ASSERT_EQ(engine.SetStartValue(start.c_str()), 1);
    ASSERT_EQ(engine.SetEndValue(end.c_str()), 1);
    ASSERT_EQ(engine.Start(16, 1), 1);
    ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
    uint32_t handedOut = 0, tested = 0, primes = 0;
    engine.GetCounters(&handedOut, &tested, &primes);
    EXPECT_EQ(tested, expected.decided);
    EXPECT_EQ(handedOut, expected.handedOut);
    EXPECT_EQ(primes, expected.primes.size());
    EXPECT_TRUE(DeliveredExactly(watched.run, delivery, expected.primes));
  }
}

}  // namespace
