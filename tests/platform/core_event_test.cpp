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

}  // namespace
