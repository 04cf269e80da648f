// SIGINT and SIGTERM on a rank: mpirun passes an interrupt on to every rank
// as SIGTERM. The handler only records it and notes it for the console's
// event loop (NoteInterrupt), which a benchmark takes at once; a search's
// rank looks between the steps of its flow (at least every 100 ms while it
// waits for its own search's primes) and aborts its search. It may
// run on any thread, the MPI library's included: their threads exist before
// the handler, so the signals cannot be blocked in all of them.
#pragma once

void InstallStopSignals();

// The signal that arrived (SIGINT or SIGTERM), or 0.
int StopSignal();
