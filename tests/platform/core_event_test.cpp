#include <gtest/gtest.h>

#include <thread>

#include "platform/core/auto_reset_event.h"

namespace {

TEST(AutoResetEventTest, CreatedSignalledReleasesOneWaitThenResets) {
  AutoResetEvent event(true);
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(event.Wait(1), WAIT_TIMEOUT);
}

TEST(AutoResetEventTest, SignalsDoNotAccumulate) {
  AutoResetEvent event(false);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  event.Set();
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(AutoResetEventTest, SetOnAnotherThreadReleasesAnEndlessWait) {
  AutoResetEvent request(false);
  AutoResetEvent reply(false);
  std::thread partner([&] {
    EXPECT_EQ(request.Wait(INFINITE), WAIT_OBJECT_0);
    reply.Set();
  });
  request.Set();
  EXPECT_EQ(reply.Wait(INFINITE), WAIT_OBJECT_0);
  partner.join();
}

}  // namespace

namespace {

// A test learns that another thread has reached its wait, without sleeping.
TEST(AutoResetEventTest, TellsWhenAThreadHasBegunToWait) {
  AutoResetEvent event(false);
  std::thread waiter([&] { EXPECT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0); });
  event.WaitForWaitCalls(1);
  event.Set();
  waiter.join();
  event.WaitForWaitCalls(1);  // already reached: returns at once
}

// A Set while a thread waits belongs to that thread: one that comes to wait
// after the Set finds the event unsignalled. (Left in a flag, the signal
// would mostly go to the running thread, and a sleeping waiter could starve.)
TEST(AutoResetEventTest, SetReleasesAThreadAlreadyWaitingNotALaterOne) {
  AutoResetEvent event(false);
  uint32_t waited = WAIT_FAILED;
  std::thread waiter([&] { waited = event.Wait(30000); });
  event.WaitForWaitCalls(1);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  waiter.join();
  EXPECT_EQ(waited, WAIT_OBJECT_0);
}

// Waiters are released one per Set, the longest waiting first.
TEST(AutoResetEventTest, EachSetReleasesTheLongestWaitingThread) {
  AutoResetEvent event(false);
  AutoResetEvent done(false);
  int order[2] = {0, 0};
  int released = 0;
  std::thread first([&] {
    event.Wait(INFINITE);
    order[released++] = 1;
    done.Set();
  });
  event.WaitForWaitCalls(1);
  std::thread second([&] {
    event.Wait(INFINITE);
    order[released++] = 2;
    done.Set();
  });
  event.WaitForWaitCalls(2);
  event.Set();
  done.Wait(INFINITE);
  event.Set();
  done.Wait(INFINITE);
  first.join();
  second.join();
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
}

}  // namespace
