#include "cli/interrupt_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

std::atomic<int> g_interrupted{0};
std::atomic<int> g_wakeFd{-1};

extern "C" void OnInterruptSignal(int) {
  const int savedErrno = errno;
  g_interrupted.store(1);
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
  // The first Ctrl-C aborts; a second one, with the default action back in
  // place, ends the program if the running tests take too long.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

void RemoveInterruptHandler() {
  signal(SIGINT, SIG_DFL);
  g_wakeFd.store(-1);
}

int TakeInterrupt() { return g_interrupted.exchange(0); }

ScopedInterruptBlock::ScopedInterruptBlock() {
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &block, &m_oldMask);
}

ScopedInterruptBlock::~ScopedInterruptBlock() {
  pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}
