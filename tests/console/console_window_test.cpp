// The console's event loop: messages in order on the loop's thread, sends
// that wait for their handler and fail once the loop has closed, timer 2,
// and Ctrl-C.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "console/console_window.h"

namespace {

// Records what the loop delivers; quitAt decides when the loop ends.
class RecordingHandler final : public CConsoleHandler {
 public:
  RecordingHandler(CConsoleWindow* window, std::function<bool(uint32_t)> quitAt)
      : m_window(window), m_quitAt(std::move(quitAt)) {}

  intptr_t OnJobMessage(uint32_t msg) override {
    EXPECT_EQ(std::this_thread::get_id(), m_loopThread);
    messages.push_back(msg);
    if (m_quitAt(msg)) m_window->Quit();
    return static_cast<intptr_t>(msg) + 1;
  }
  void OnBenchTimer() override {
    ++benchTimers;
    m_window->Quit();
  }
  void OnProgressTick() override {}
  void OnInterrupt() override {
    ++interrupts;
    m_window->Quit();
  }

  std::vector<uint32_t> messages;
  int benchTimers = 0;
  int interrupts = 0;

 private:
  CConsoleWindow* m_window;
  std::function<bool(uint32_t)> m_quitAt;
  std::thread::id m_loopThread = std::this_thread::get_id();
};

TEST(ConsoleWindowTest, PostedAndSentMessagesRunInOrderOnTheLoop) {
  CConsoleWindow window;
  ASSERT_TRUE(window.IsValid());
  RecordingHandler handler(&window, [](uint32_t msg) { return msg == WM_BENCH_DONE; });
  intptr_t sent = 0;
  std::thread job([&] {
    window.PostJobMessage(WM_SEARCH_DONE);
    window.PostJobMessage(WM_SEARCH_OUTPUT);
    // The send returns only after its handler, so the post after it comes later.
    sent = window.SendJobMessage(WM_BENCH_UPDATE);
    window.PostJobMessage(WM_BENCH_DONE);
  });
  window.Run(&handler);
  job.join();
  EXPECT_EQ(sent, static_cast<intptr_t>(WM_BENCH_UPDATE) + 1);
  EXPECT_EQ(handler.messages,
            (std::vector<uint32_t>{WM_SEARCH_DONE, WM_SEARCH_OUTPUT, WM_BENCH_UPDATE,
                                   WM_BENCH_DONE}));
}

// Outputs posted while one waits add nothing: its handler drains every prime
// queued up to then. One posted after that handler began is delivered again.
TEST(ConsoleWindowTest, OutputPostsWaitingTogetherAreOneMessage) {
  CConsoleWindow window;
  int outputs = 0;
  class Handler final : public CConsoleHandler {
   public:
    Handler(CConsoleWindow* window, int* outputs) : m_window(window), m_outputs(outputs) {}
    intptr_t OnJobMessage(uint32_t msg) override {
      if (msg == WM_SEARCH_OUTPUT && ++*m_outputs == 1) {
        m_window->PostJobMessage(WM_SEARCH_OUTPUT);  // a prime queued during the drain
        m_window->PostJobMessage(WM_SEARCH_DONE);
      }
      if (msg == WM_SEARCH_DONE) m_window->Quit();
      return 1;
    }
    void OnBenchTimer() override {}
    void OnProgressTick() override {}
    void OnInterrupt() override {}

   private:
    CConsoleWindow* m_window;
    int* m_outputs;
  } handler(&window, &outputs);
  for (int i = 0; i < 1000; ++i) window.PostJobMessage(WM_SEARCH_OUTPUT);
  window.Run(&handler);
  EXPECT_EQ(outputs, 2);
}

TEST(ConsoleWindowTest, SendFailsOnceTheLoopHasClosed) {
  CConsoleWindow window;
  RecordingHandler handler(&window, [](uint32_t) { return true; });
  window.PostJobMessage(WM_BENCH_DONE);
  window.Run(&handler);
  // From another thread, as a job would: it must not wait for anyone.
  auto result = std::async(std::launch::async, [&] { return window.SendJobMessage(WM_BENCH_UPDATE); });
  EXPECT_EQ(result.get(), 0);
  window.PostJobMessage(WM_SEARCH_OUTPUT);  // dropped
  EXPECT_EQ(handler.messages, std::vector<uint32_t>{WM_BENCH_DONE});
}

TEST(ConsoleWindowTest, SendPendingWhenTheLoopQuitsReturnsZero) {
  CConsoleWindow window;
  // The loop ends at the first message; a send queued behind it, or made
  // after the close, gets 0 instead of a handler.
  RecordingHandler handler(&window, [](uint32_t msg) { return msg == WM_SEARCH_DONE; });
  std::promise<void> posted;
  intptr_t sent = -1;
  std::thread job([&] {
    window.PostJobMessage(WM_SEARCH_DONE);
    posted.set_value();
    sent = window.SendJobMessage(WM_BENCH_UPDATE);
  });
  posted.get_future().wait();
  window.Run(&handler);
  job.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(handler.messages, std::vector<uint32_t>{WM_SEARCH_DONE});
}

TEST(ConsoleWindowTest, BenchTimerFiresOnceOnTheLoop) {
  CConsoleWindow window;
  RecordingHandler handler(&window, [](uint32_t) { return false; });
  std::thread job([&] { window.SetBenchTimer(20); });
  window.Run(&handler);
  job.join();
  EXPECT_EQ(handler.benchTimers, 1);
}

TEST(ConsoleWindowTest, KilledBenchTimerDoesNotFire) {
  CConsoleWindow window;
  RecordingHandler handler(&window, [](uint32_t msg) { return msg == WM_BENCH_DONE; });
  window.SetBenchTimer(0);
  window.KillBenchTimer();
  window.PostJobMessage(WM_BENCH_DONE);
  window.Run(&handler);
  EXPECT_EQ(handler.benchTimers, 0);
}

// Output that keeps coming: each drain finds another prime queued, as when
// the workers outpace the loop (a slow reader of the primes, the sanitizers'
// slower string work). At the trigger, something that the loop must take
// between its messages arrives; the flood goes on until the loop takes it,
// or ends unseen after kFloodLength messages.
class FloodingHandler final : public CConsoleHandler {
 public:
  static constexpr int kTriggerAt = 10;
  static constexpr int kFloodLength = 1000000;

  FloodingHandler(CConsoleWindow* window, std::function<void()> trigger)
      : m_window(window), m_trigger(std::move(trigger)) {}

  intptr_t OnJobMessage(uint32_t msg) override {
    if (msg != WM_SEARCH_OUTPUT) return 0;
    ++outputs;
    if (outputs == kTriggerAt) m_trigger();
    // A prime queued during this drain: the window posts again.
    m_window->PostJobMessage(outputs < kFloodLength ? WM_SEARCH_OUTPUT : WM_SEARCH_DONE);
    if (outputs == kFloodLength) m_window->Quit();
    return 1;
  }
  void OnBenchTimer() override { Took(); }
  void OnProgressTick() override {}
  void OnInterrupt() override { Took(); }

  int outputs = 0;
  int takenAfter = 0;  // outputs handled when the interrupt or timer came

 private:
  void Took() {
    takenAfter = outputs;
    m_window->Quit();
  }

  CConsoleWindow* m_window;
  std::function<void()> m_trigger;
};

// Timer 2 is the loop's own: it is taken in the round after it expired.
TEST(ConsoleWindowTest, TimerExpiredWhileOutputKeepsComingIsTakenInTheNextRound) {
  CConsoleWindow window;
  FloodingHandler handler(&window, [&] { window.SetBenchTimer(0); });
  window.PostJobMessage(WM_SEARCH_OUTPUT);
  window.Run(&handler);
  EXPECT_EQ(handler.takenAfter, FloodingHandler::kTriggerAt);
}

// An interrupt comes from the watch's thread a moment later; it is taken
// while the output still floods in, not once the flood has ended.
TEST(ConsoleWindowTest, InterruptWhileOutputKeepsComingIsTaken) {
  CConsoleWindow window;
  window.CatchInterrupt();
  FloodingHandler handler(&window, [] { kill(getpid(), SIGINT); });
  window.PostJobMessage(WM_SEARCH_OUTPUT);
  window.Run(&handler);
  EXPECT_GE(handler.takenAfter, FloodingHandler::kTriggerAt);
  EXPECT_LT(handler.takenAfter, FloodingHandler::kFloodLength);
}

TEST(ConsoleWindowTest, InterruptReachesTheLoop) {
  CConsoleWindow window;
  RecordingHandler handler(&window, [](uint32_t) { return false; });
  window.CatchInterrupt();
  // Sent before the loop runs, as a Ctrl-C right after the start would be.
  kill(getpid(), SIGINT);
  window.Run(&handler);
  EXPECT_EQ(handler.interrupts, 1);
}

}  // namespace
