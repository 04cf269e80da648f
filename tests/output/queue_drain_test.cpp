// The drain of the output queue: what each front end's drain keeps and
// counts, and blocks queued by workers while the drains run.
#include "output/queue_drain.h"

#include <gtest/gtest.h>

#include "tests/output/prime_blocks.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DrainCase {
  const char* name;
  QueueDrain drain;
  std::vector<const char*> blocks;  // oldest first, two primes each
  const char* appended;
};

class QueueDrainTest : public ::testing::TestWithParam<DrainCase> {};

// Every drain appends after what the caller's buffer holds, counts only the
// bytes it appended and every prime it took, and leaves the queue empty
// whatever it kept.
TEST_P(QueueDrainTest, KeepsWhatTheDrainAsksAndEmptiesTheQueue) {
  const DrainCase& c = GetParam();
  COutputQueue queue;
  for (const char* block : c.blocks) queue.AddBlock(LinesBlock(block, 2));
  std::string lines = "1\n";
  uint64_t primes = 1;
  const std::size_t bytes = DrainOutputQueue(&queue, c.drain, &lines, &primes);
  EXPECT_EQ(lines, std::string("1\n") + c.appended);
  EXPECT_EQ(bytes, std::string(c.appended).size());
  EXPECT_EQ(primes, 1 + 2 * c.blocks.size());
  EXPECT_EQ(queue.IsEmpty(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drains, QueueDrainTest,
    ::testing::Values(
        DrainCase{"FileLinesAsWritten", DRAIN_EVERY_LINE, {"2\r\n3\r\n", "5\r\n7\r\n"},
                  "2\r\n3\r\n5\r\n7\r\n"},
        DrainCase{"StreamLinesAsWritten", DRAIN_EVERY_LINE, {"2\n3\n", "5\n7\n"}, "2\n3\n5\n7\n"},
        DrainCase{"DisplayTakesTheNewestAlone", DRAIN_NEWEST, {"2\r\n3\r\n", "5\r\n7\r\n"}, "7"},
        DrainCase{"CountedOnlyKeepsNothing", DRAIN_NONE, {"2\n3\n", "5\n7\n"}, ""},
        DrainCase{"EmptyQueueGivesNoLine", DRAIN_EVERY_LINE, {}, ""},
        DrainCase{"EmptyQueueGivesNoNewest", DRAIN_NEWEST, {}, ""}),
    [](const ::testing::TestParamInfo<DrainCase>& info) { return std::string(info.param.name); });

// A worker queues blocks while the front end drains into one buffer again
// and again, as the command line and a rank gather their primes: each line
// comes out once, whole and in its order, also one queued while a drain
// held the lock.
TEST(QueueDrainThreadTest, BlocksQueuedDuringTheDrainsComeOutWholeAndInOrder) {
  constexpr int kBlocks = 2000;
  COutputQueue queue;
  std::atomic<bool> queuedAll{false};
  std::thread worker([&] {
    for (int i = 0; i < kBlocks; ++i) {
      const std::string block =
          std::to_string(1000003 + 4 * i) + "\r\n" + std::to_string(1000005 + 4 * i) + "\r\n";
      queue.AddBlock(LinesBlock(block, 2));
    }
    queuedAll.store(true);
  });
  std::string lines;
  uint64_t primes = 0;
  while (!queuedAll.load()) DrainOutputQueue(&queue, DRAIN_EVERY_LINE, &lines, &primes);
  worker.join();
  DrainOutputQueue(&queue, DRAIN_EVERY_LINE, &lines, &primes);

  std::string expected;
  for (int i = 0; i < 2 * kBlocks; ++i) expected += std::to_string(1000003 + 2 * i) + "\r\n";
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(primes, 2u * kBlocks);
}

}  // namespace
