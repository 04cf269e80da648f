// The output queue: list order at both ends, and texts crossing threads.
#include "output/output_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(OutputQueueTest, HeadIsOldestTailIsNewest) {
  COutputQueue queue;
  queue.Lock();
  EXPECT_EQ(queue.IsEmpty(), 1);
  for (const char* text : {"2", "3", "5", "7"}) queue.AddTail(text);
  EXPECT_EQ(queue.IsEmpty(), 0);
  EXPECT_EQ(queue.GetCount(), 4u);
  EXPECT_EQ(queue.RemoveHead(), "2");
  EXPECT_EQ(queue.RemoveTail(), "7");
  EXPECT_EQ(queue.RemoveHead(), "3");
  EXPECT_EQ(queue.GetCount(), 1u);
  queue.RemoveAll();
  EXPECT_EQ(queue.IsEmpty(), 1);
  queue.Unlock();
}

TEST(OutputQueueTest, RemovingFromAnEmptyQueueGivesAnEmptyText) {
  COutputQueue queue;
  EXPECT_EQ(queue.RemoveHead(), "");
  EXPECT_EQ(queue.RemoveTail(), "");
  EXPECT_EQ(queue.GetCount(), 0u);
  queue.AddTail("11");
  EXPECT_EQ(queue.RemoveTail(), "11");
  EXPECT_EQ(queue.IsEmpty(), 1);
}

TEST(OutputQueueTest, KeepsItsOwnCopyOfTheText) {
  COutputQueue queue;
  char text[] = "1009";
  queue.AddTail(text);
  text[0] = 'X';  // the engine frees its text as soon as the callback returns
  EXPECT_EQ(queue.RemoveHead(), "1009");
}

// Producers append under the lock while a consumer drains under it, as the
// workers and the window do: nothing is lost and each producer's texts stay
// in their order.
TEST(OutputQueueTest, TextsCrossThreadsUnderTheLockInOrder) {
  constexpr int kProducers = 4;
  constexpr int kTextsEach = 500;
  COutputQueue queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kTextsEach; ++i) {
        std::string text = std::to_string(p) + ":" + std::to_string(i);
        queue.Lock();
        queue.AddTail(text.c_str());
        queue.Unlock();
      }
    });
  }
  std::vector<int> nextOf(kProducers, 0);
  int received = 0;
  while (received < kProducers * kTextsEach) {
    queue.Lock();
    while (!queue.IsEmpty()) {
      std::string text = queue.RemoveHead();
      std::size_t colon = text.find(':');
      int producer = std::stoi(text.substr(0, colon));
      int index = std::stoi(text.substr(colon + 1));
      EXPECT_EQ(index, nextOf[producer]) << text;
      nextOf[producer] = index + 1;
      ++received;
    }
    queue.Unlock();
    std::this_thread::yield();
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_EQ(queue.GetCount(), 0u);
}

}  // namespace
