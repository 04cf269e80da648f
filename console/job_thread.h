// One job on the console: its thread, the event loop that serves it, and
// the join at the end.
#pragma once

#include "console/console_window.h"
#include "jobs/job_host.h"
#include "platform/core/thread.h"

// Starts proc(host) on a job thread, with Ctrl-C blocked for it and for the
// workers it creates, runs window's loop with handler until a handler quits,
// and waits for the job thread to end. Returns false, with no loop run, when
// the thread could not be created.
bool RunJobOnConsole(CConsoleWindow* window, CJobHost* host, ThreadProc proc,
                     CConsoleHandler* handler);
