#include "console/job_thread.h"

#include "console/interrupt_signal.h"

bool RunJobOnConsole(CConsoleWindow* window, CJobHost* host, ThreadProc proc,
                     CConsoleHandler* handler) {
  ThreadHandle job = nullptr;
  {
    ScopedInterruptBlock block;
    job = CreateThread(proc, host, nullptr);
  }
  if (job == nullptr) return false;
  window->Run(handler);
  // The loop ends with the job's end message, after which the engine is
  // idle and this changes nothing. Should it have ended early, the abort
  // lets the job end instead of running on unseen; its sends fail at once.
  host->RequestAbort();
  CloseThread(job);
  return true;
}
