// SIGINT, SIGTERM and SIGHUP on a rank, as the command line takes them (one
// that is ignored stays ignored): mpirun passes an interrupt on to every
// rank as SIGTERM; a rank's own hang-up (its session on its host ended) ends
// its search as an interrupt does, whole lines kept. The handler only records it and notes it for the console's
// event loop (NoteInterrupt), which a benchmark takes at once; a search's
// rank looks between the steps of its flow (at least every 100 ms while it
// waits for its own search's primes) and aborts its search. It may
// run on any thread, the MPI library's included: their threads exist before
// the handler, so the signals cannot be blocked in all of them.
#pragma once

void InstallStopSignals();

// The signal that arrived (SIGINT, SIGTERM or SIGHUP), or 0.
int StopSignal();

// The status of a rank whose job was stopped: 128 + the signal it took, as
// the command line gives; 130 when another rank's signal stopped it.
int StoppedExitStatus();
