// The output queue: blocks of lines and the newest text in and out, what it
// counts, blocks crossing threads, and its gate, which holds the workers at
// its budget until the consumer takes, the run ends or the consumer goes.
#include "output/output_queue.h"

#include <gtest/gtest.h>

#include "tests/output/prime_blocks.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

void AddLines(COutputQueue* queue, const std::string& lines, uint32_t primes) {
  queue->AddBlock(LinesBlock(lines, primes));
}

TEST(OutputQueueTest, LinesComeOutOnceInTheirOrderWithTheirPrimes) {
  COutputQueue queue;
  AddLines(&queue, "2\r\n3\r\n", 2);
  AddLines(&queue, "5\r\n", 1);
  EXPECT_EQ(queue.IsEmpty(), 0);
  EXPECT_EQ(queue.HeldBytes(), 9u);
  std::string taken;
  uint64_t primes = 0;
  EXPECT_EQ(queue.TakeLines(&taken, &primes), 9u);
  EXPECT_EQ(taken, "2\r\n3\r\n5\r\n");
  EXPECT_EQ(primes, 3u);
  EXPECT_EQ(queue.IsEmpty(), 1);
  // Taken into a buffer that holds something: appended after it.
  AddLines(&queue, "7\r\n", 1);
  EXPECT_EQ(queue.TakeLines(&taken, &primes), 3u);
  EXPECT_EQ(taken, "2\r\n3\r\n5\r\n7\r\n");
  EXPECT_EQ(primes, 4u);
  EXPECT_EQ(queue.TakeLines(&taken, &primes), 0u);
  EXPECT_EQ(primes, 4u);
}

struct NewestCase {
  const char* name;
  std::vector<std::string> lines;  // blocks added, or
  std::vector<std::string> newest; // newest texts set
  const char* expected;
};

class OutputQueueNewestTest : public ::testing::TestWithParam<NewestCase> {};

// The newest prime comes out alone, without a line end, whichever form
// brought it; everything is dropped, every prime counted.
TEST_P(OutputQueueNewestTest, TakesTheNewestPrimeAlone) {
  const NewestCase& c = GetParam();
  COutputQueue queue;
  for (const std::string& block : c.lines) AddLines(&queue, block, 2);
  for (const std::string& text : c.newest) queue.AddBlock(NewestBlock(text, 2));
  std::string text = "x";
  uint64_t primes = 0;
  EXPECT_EQ(queue.TakeNewest(&text, &primes), std::string(c.expected).size());
  EXPECT_EQ(text, std::string("x") + c.expected);
  EXPECT_EQ(primes, 2 * (c.lines.size() + c.newest.size()));
  EXPECT_EQ(queue.IsEmpty(), 1);
  EXPECT_EQ(queue.HeldBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, OutputQueueNewestTest,
    ::testing::Values(NewestCase{"TheLastSet", {}, {"3", "1009"}, "1009"},
                      NewestCase{"TheLastCrLfLine", {"2\r\n3\r\n", "5\r\n11\r\n"}, {}, "11"},
                      NewestCase{"TheLastLfLine", {"2\n3\n", "5\n101\n"}, {}, "101"},
                      NewestCase{"TheOnlyLine", {"2\r\n"}, {}, "2"},
                      NewestCase{"Nothing", {}, {}, ""}),
    [](const ::testing::TestParamInfo<NewestCase>& info) { return std::string(info.param.name); });

// The copy is the queue's own: the engine's text lives only during the call.
TEST(OutputQueueTest, KeepsItsOwnCopy) {
  COutputQueue queue;
  char lines[] = "1009\n";
  queue.AddBlock(PrimeBlock{lines, 5, 1, true, 0, 4});
  char newest[] = "1013";
  queue.AddBlock(PrimeBlock{newest, 4, 1, false, 0, 4});
  lines[0] = newest[0] = 'X';
  std::string taken;
  uint64_t primes = 0;
  queue.TakeLines(&taken, &primes);
  EXPECT_EQ(taken, "1009\n");
  taken.clear();
  queue.AddBlock(PrimeBlock{newest, 4, 1, false, 0, 4});
  newest[1] = 'Y';
  queue.TakeNewest(&taken, &primes);
  EXPECT_EQ(taken, "X013");
}

TEST(OutputQueueTest, CountsWhatItHeldAtMostAndItsLargestBlock) {
  COutputQueue queue;
  AddLines(&queue, "2\n3\n5\n", 3);
  AddLines(&queue, "7\n", 1);
  std::string taken;
  uint64_t primes = 0;
  queue.TakeLines(&taken, &primes);
  AddLines(&queue, "11\n", 1);
  EXPECT_EQ(queue.PeakBytes(), 8u);
  EXPECT_EQ(queue.LargestBlock(), 6u);
  EXPECT_EQ(queue.HeldBytes(), 3u);
  queue.ResetCounters();
  EXPECT_EQ(queue.PeakBytes(), 3u);
  EXPECT_EQ(queue.LargestBlock(), 0u);
  EXPECT_EQ(queue.Clear(), 1u);
}

// Producers add blocks while a consumer takes, as the workers (under the
// engine lock) and the front end's thread do: every line comes out once,
// whole, and each producer's in its order.
TEST(OutputQueueTest, BlocksCrossThreadsWholeAndInOrder) {
  constexpr int kProducers = 4;
  constexpr int kBlocksEach = 300;
  COutputQueue queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kBlocksEach; ++i) {
        const std::string text = std::to_string(p) + ":" + std::to_string(2 * i) + "\n" +
                                 std::to_string(p) + ":" + std::to_string(2 * i + 1) + "\n";
        AddLines(&queue, text, 2);
      }
    });
  }
  std::vector<int> nextOf(kProducers, 0);
  uint64_t primes = 0;
  std::string lines;
  while (primes < uint64_t(2) * kProducers * kBlocksEach) {
    lines.clear();
    queue.TakeLines(&lines, &primes);
    for (std::size_t begin = 0, end; begin < lines.size(); begin = end + 1) {
      end = lines.find('\n', begin);
      const std::string text = lines.substr(begin, end - begin);
      const std::size_t colon = text.find(':');
      const int producer = std::stoi(text.substr(0, colon));
      EXPECT_EQ(std::stoi(text.substr(colon + 1)), nextOf[producer]) << text;
      ++nextOf[producer];
    }
    std::this_thread::yield();
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_EQ(nextOf, std::vector<int>(kProducers, 2 * kBlocksEach));
}

TEST(OutputQueueGateTest, HasRoomBelowItsBudget) {
  COutputQueue queue(8);
  EXPECT_EQ(queue.HasRoom(), 1);
  AddLines(&queue, "1000003\n", 1);  // 8 bytes: the budget reached
  EXPECT_EQ(queue.HasRoom(), 0);
  queue.ReleaseWaiters();
  EXPECT_EQ(queue.HasRoom(), 1);  // a consumer going away holds nobody
  queue.Rearm();
  EXPECT_EQ(queue.HasRoom(), 0);
  queue.SetBudget(9);
  EXPECT_EQ(queue.HasRoom(), 1);
}

// How a wait for room is to end.
enum class RoomWaitEnd { TAKEN, STOPPED, FAILED, RELEASED };

class OutputQueueWaitTest : public ::testing::TestWithParam<RoomWaitEnd> {};

TEST_P(OutputQueueWaitTest, AWaitForRoomEnds) {
  COutputQueue queue(4);
  AddLines(&queue, "1009\n", 1);
  std::atomic<int32_t> stop{0}, error{0};
  std::future<void> waited = std::async(std::launch::async, [&] { queue.WaitForRoom(stop, error); });
  // Only once it waits, so that the end is not seen before the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (queue.WaitingForRoom() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(queue.WaitingForRoom(), 1);
  std::string taken;
  uint64_t primes = 0;
  switch (GetParam()) {
    case RoomWaitEnd::TAKEN:
      queue.TakeLines(&taken, &primes);
      break;
    case RoomWaitEnd::STOPPED:
      stop = 1;  // as the engine does: the flag under its lock, then Wake
      queue.Wake();
      break;
    case RoomWaitEnd::FAILED:
      error = 1;
      queue.Wake();
      break;
    case RoomWaitEnd::RELEASED:
      queue.ReleaseWaiters();
      break;
  }
  EXPECT_EQ(waited.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // Lets a wait that missed its end finish all the same.
  stop = 1;
  queue.Wake();
  waited.wait();
  EXPECT_EQ(queue.WaitingForRoom(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, OutputQueueWaitTest,
                         ::testing::Values(RoomWaitEnd::TAKEN, RoomWaitEnd::STOPPED,
                                           RoomWaitEnd::FAILED, RoomWaitEnd::RELEASED));

}  // namespace
