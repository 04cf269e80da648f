// MPI's collectives for a rank whose own threads search or benchmark
// meanwhile: each is started non-blocking and waited for in tests between
// short sleeps. MPI's blocking collectives poll the network on the core
// they run on (Open MPI yields it at best, in a loop of sched_yield), so a
// rank that came first would take a core from the ranks still working on
// the same machine.
#pragma once

#include <mpi.h>

// One pause of a wait, longer each time up to a millisecond: what comes at
// once is seen at once, a long wait costs a wake-up a millisecond. Start
// with *nanoseconds = FIRST_WAIT_PAUSE_NS.
constexpr long FIRST_WAIT_PAUSE_NS = 20000;
void PauseWait(long* nanoseconds);

// Waits for request to end (MPI_Wait, sleeping); MPI's result.
int AwaitRequest(MPI_Request* request);

// The collectives over MPI_COMM_WORLD, as their blocking forms but waiting
// asleep; MPI's result.
int AwaitBarrier();
int AwaitBcast(void* buffer, int count, MPI_Datatype type, int root);
// bytes from every rank, in rank order, into all (of ranks * bytes).
int AwaitAllgather(const void* mine, int bytes, void* all);
// bytes from every rank into all on root (elsewhere all may be null).
int AwaitGather(const void* mine, int bytes, void* all, int root);
// in may be MPI_IN_PLACE (out then holds this rank's values).
int AwaitAllreduce(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op);
