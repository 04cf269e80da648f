// The drain of the output queue: what each front end's drain keeps, in what
// line form, and texts queued by workers while the drains run.
#include "output/queue_drain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DrainCase {
  const char* name;
  QueueDrain drain;
  const char* lineEnd;
  std::vector<const char*> queued;  // oldest first
  const char* appended;
};

class QueueDrainTest : public ::testing::TestWithParam<DrainCase> {};

// Every drain appends after what the caller's buffer holds, counts only the
// bytes it appended, and leaves the queue empty whatever it kept.
TEST_P(QueueDrainTest, KeepsWhatTheDrainAsksAndEmptiesTheQueue) {
  const DrainCase& c = GetParam();
  COutputQueue queue;
  for (const char* text : c.queued) queue.AddTail(text);
  std::string lines = "1\n";
  const std::size_t bytes = DrainOutputQueue(&queue, c.drain, c.lineEnd, &lines);
  EXPECT_EQ(lines, std::string("1\n") + c.appended);
  EXPECT_EQ(bytes, std::string(c.appended).size());
  EXPECT_EQ(queue.IsEmpty(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drains, QueueDrainTest,
    ::testing::Values(
        DrainCase{"FileLinesEndInCrLf", DRAIN_EVERY_LINE, "\r\n", {"2", "3", "5"},
                  "2\r\n3\r\n5\r\n"},
        DrainCase{"StreamLinesEndInLf", DRAIN_EVERY_LINE, "\n", {"2", "3", "5"}, "2\n3\n5\n"},
        DrainCase{"DisplayTakesTheNewestAlone", DRAIN_NEWEST, "\r\n", {"2", "3", "5"}, "5"},
        DrainCase{"CountedOnlyKeepsNothing", DRAIN_NONE, "\n", {"2", "3", "5"}, ""},
        DrainCase{"EmptyQueueGivesNoLine", DRAIN_EVERY_LINE, "\r\n", {}, ""},
        DrainCase{"EmptyQueueGivesNoNewest", DRAIN_NEWEST, "\r\n", {}, ""}),
    [](const ::testing::TestParamInfo<DrainCase>& info) { return std::string(info.param.name); });

// Workers queue under the lock while the front end drains into one buffer
// again and again, as the command line and a rank gather their primes: each
// text comes out once, whole and in its order, also one queued while a
// drain held the lock.
TEST(QueueDrainThreadTest, TextsQueuedDuringTheDrainsComeOutWholeAndInOrder) {
  constexpr int kTexts = 2000;
  COutputQueue queue;
  std::atomic<bool> queuedAll{false};
  std::thread worker([&] {
    for (int i = 0; i < kTexts; ++i) {
      const std::string text = std::to_string(1000003 + 2 * i);
      queue.Lock();
      queue.AddTail(text.c_str());
      queue.Unlock();
    }
    queuedAll.store(true);
  });
  std::string lines;
  while (!queuedAll.load()) DrainOutputQueue(&queue, DRAIN_EVERY_LINE, "\r\n", &lines);
  worker.join();
  DrainOutputQueue(&queue, DRAIN_EVERY_LINE, "\r\n", &lines);

  std::string expected;
  for (int i = 0; i < kTexts; ++i) expected += std::to_string(1000003 + 2 * i) + "\r\n";
  EXPECT_EQ(lines, expected);
}

}  // namespace
