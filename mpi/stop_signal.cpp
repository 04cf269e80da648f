#include "mpi/stop_signal.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "console/exit_status.h"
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
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // One that is ignored (nohup, a background job's SIGINT) stays so.
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int StopSignal() { return g_signal.load(); }

int StoppedExitStatus() {
  const int signal = g_signal.load();
  return signal != 0 ? 128 + signal : EXIT_STATUS_INTERRUPTED;
}
