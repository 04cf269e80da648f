#include "cli/interrupt_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<int> g_interrupted{0};
std::atomic<int> g_wakeFd{-1};
int g_lastSignal = SIGINT;
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount] = {};

extern "C" void OnInterruptSignal(int signal) {
  const int savedErrno = errno;
  g_interrupted.store(signal);
  const int fd = g_wakeFd.load();
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already wakes the loop: a failed write loses nothing.
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

void InstallInterruptHandler(int wakeFd) {
  g_wakeFd.store(wakeFd);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterruptSignal;
  sigemptyset(&action.sa_mask);
  // The first signal aborts; the same one again, with the default action
  // back in place, ends the program if the running tests take too long.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < kSignalCount; ++i) {
    g_installed[i] = false;
    if (sigaction(kSignals[i], nullptr, &g_previous[i]) != 0) continue;
    if (g_previous[i].sa_handler == SIG_IGN) continue;  // the caller wants it ignored
    g_installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void RemoveInterruptHandler() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (g_installed[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  g_wakeFd.store(-1);
}

int TakeInterrupt() {
  const int signal = g_interrupted.exchange(0);
  if (signal != 0) g_lastSignal = signal;
  return signal;
}

int InterruptedExitStatus() { return 128 + g_lastSignal; }

ScopedInterruptBlock::ScopedInterruptBlock() {
  sigset_t block;
  sigemptyset(&block);
  for (int signal : kSignals) sigaddset(&block, signal);
  pthread_sigmask(SIG_BLOCK, &block, &m_oldMask);
}

ScopedInterruptBlock::~ScopedInterruptBlock() {
  pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}
