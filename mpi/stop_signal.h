// SIGINT and SIGTERM on a rank: mpirun passes an interrupt on to every rank
// as SIGTERM. The handler only records it; the rank's main loop, which looks
// every few milliseconds, then aborts its search.
#pragma once

void InstallStopSignals();

// The signal that arrived (SIGINT or SIGTERM), or 0.
int StopSignal();
