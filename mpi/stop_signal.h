// SIGINT and SIGTERM on a rank: mpirun passes an interrupt on to every rank
// as SIGTERM. The handler only records it and notes it for the console's
// event loop (NoteInterrupt), which a benchmark takes at once; a search's
// main loop, which looks every few milliseconds, aborts its search. It may
// run on any thread, the MPI library's included: their threads exist before
// the handler, so the signals cannot be blocked in all of them.
#pragma once

void InstallStopSignals();

// The signal that arrived (SIGINT or SIGTERM), or 0.
int StopSignal();
