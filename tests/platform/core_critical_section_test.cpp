#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/critical_section.h"

namespace {

TEST(CriticalSectionTest, OwnerMayEnterAgain) {
  CriticalSection section;
  section.Enter();
  section.Enter();
  section.Leave();
  section.Leave();
  CriticalSectionLock hold(section);  // entered once more: fully left above
}

// Entered in one call and left in a later one by the same thread, the section
// keeps other threads out in between.
TEST(CriticalSectionTest, HeldAcrossCallsExcludesOtherThreads) {
  CriticalSection section;
  std::vector<int> order;  // written only inside the section
  section.Enter();
  std::thread other([&] {
    CriticalSectionLock hold(section);
    order.push_back(2);
  });
  order.push_back(1);
  section.Leave();
  other.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
