#include "console/interrupt_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

std::atomic<int> g_interrupted{0};
std::atomic<int> g_wakeFd{-1};
int g_lastSignal = SIGINT;

void WakeLoop() {
  const int fd = g_wakeFd.load();
  if (fd < 0) return;
  const char byte = 1;
  // A full pipe already wakes the loop: a failed write loses nothing.
  ssize_t ignored = write(fd, &byte, 1);
  (void)ignored;
}

void AddAll(sigset_t* set) {
  sigemptyset(set);
  for (int signal : kSignals) sigaddset(set, signal);
}

// The watch that BeginInterruptWatch started; only the thread that began it
// touches this, the watch's thread gets copies.
struct InterruptWatch {
  bool active = false;
  sigset_t taken;       // the signals not ignored when the watch began
  sigset_t callerMask;  // the beginning thread's mask before
  struct sigaction previous[kSignalCount];
  int signalFd = -1;
  int stopRead = -1;
  int stopWrite = -1;
  std::thread thread;
};

InterruptWatch g_watch;

void CloseIfOpen(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// From now on the same signal ends the program at once: it has its default
// action and, unblocked on this thread alone, reaches the program even
// while the event loop is busy (a write to a full pipe).
void LetAgainEndTheProgram(int signal, sigset_t* taken, int signalFd) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigdelset(taken, signal);
  signalfd(signalFd, taken, 0);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

// The watch's thread: every signal taken is recorded, then the loop woken.
void WatchSignals(sigset_t taken, int signalFd, int stopFd) {
  for (;;) {
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    signalfd_siginfo info;
    while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      const int signal = static_cast<int>(info.ssi_signo);
      LetAgainEndTheProgram(signal, &taken, signalFd);
      NoteInterrupt(signal);
    }
  }
}

}  // namespace

bool BeginInterruptWatch(int wakeFd) {
  InterruptWatch& watch = g_watch;
  if (watch.active) return false;
  sigemptyset(&watch.taken);
  for (int i = 0; i < kSignalCount; ++i) {
    // A blocked signal is kept even when ignored: one the caller wants
    // ignored is left out, so it stays ignored.
    if (sigaction(kSignals[i], nullptr, &watch.previous[i]) != 0) continue;
    if (watch.previous[i].sa_handler != SIG_IGN) sigaddset(&watch.taken, kSignals[i]);
  }
  pthread_sigmask(SIG_BLOCK, &watch.taken, &watch.callerMask);
  int stop[2] = {-1, -1};
  watch.signalFd = signalfd(-1, &watch.taken, SFD_NONBLOCK | SFD_CLOEXEC);
  if (watch.signalFd >= 0 && pipe2(stop, O_CLOEXEC) == 0) {
    watch.stopRead = stop[0];
    watch.stopWrite = stop[1];
    try {
      // Created with the signals blocked: it inherits the block.
      watch.thread = std::thread(WatchSignals, watch.taken, watch.signalFd, watch.stopRead);
      watch.active = true;
      SetInterruptWake(wakeFd);
      return true;
    } catch (const std::system_error&) {
    }
  }
  CloseIfOpen(&watch.signalFd);
  CloseIfOpen(&watch.stopRead);
  CloseIfOpen(&watch.stopWrite);
  pthread_sigmask(SIG_SETMASK, &watch.callerMask, nullptr);
  return false;
}

void EndInterruptWatch() {
  InterruptWatch& watch = g_watch;
  if (!watch.active) return;
  SetInterruptWake(-1);
  const char byte = 0;
  ssize_t ignored = write(watch.stopWrite, &byte, 1);
  (void)ignored;
  watch.thread.join();
  CloseIfOpen(&watch.signalFd);
  CloseIfOpen(&watch.stopRead);
  CloseIfOpen(&watch.stopWrite);
  for (int i = 0; i < kSignalCount; ++i) {
    if (sigismember(&watch.taken, kSignals[i])) sigaction(kSignals[i], &watch.previous[i], nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &watch.callerMask, nullptr);
  watch.active = false;
}

void SetInterruptWake(int wakeFd) {
  g_wakeFd.store(wakeFd);
  if (g_interrupted.load() != 0) WakeLoop();
}

void NoteInterrupt(int signal) {
  g_interrupted.store(signal);
  WakeLoop();
}

int TakeInterrupt() {
  const int signal = g_interrupted.exchange(0);
  if (signal != 0) g_lastSignal = signal;
  return signal;
}

int InterruptedExitStatus() { return 128 + g_lastSignal; }

ScopedInterruptBlock::ScopedInterruptBlock() {
  sigset_t block;
  AddAll(&block);
  pthread_sigmask(SIG_BLOCK, &block, &m_oldMask);
}

ScopedInterruptBlock::~ScopedInterruptBlock() {
  pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}
