#include "mpi/stop_signal.h"

#include <signal.h>

#include <cstring>

namespace {

volatile sig_atomic_t g_signal = 0;

void OnStopSignal(int signal) { g_signal = signal; }

}  // namespace

void InstallStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return g_signal; }
