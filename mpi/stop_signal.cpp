#include "mpi/stop_signal.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/interrupt_signal.h"

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

// Read by the main thread; written by the handler on whichever thread took
// the signal.
std::atomic<int> g_signal{0};

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  g_signal.store(signal);
  NoteInterrupt(signal);
  errno = savedErrno;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return g_signal.load(); }
