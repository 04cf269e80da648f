/*
 * Starts each collective in its non-blocking form and hands the request to AwaitRequest, which
 * alternates MPI_Test with PauseWait's sleeps. A start that fails returns MPI's code without
 * waiting. Buffers must stay untouched until the call returns, and the ranks must make these calls
 * in the same order.
 */
#include "mpi/mpi_wait.h"

#include <time.h>

namespace {

constexpr long LONGEST_WAIT_PAUSE_NS = 1000000;

}  // namespace

void PauseWait(long* nanoseconds) {
  const timespec pause{0, *nanoseconds};
  // A signal may cut the sleep short; the callers' loops just test again sooner.
  nanosleep(&pause, nullptr);
  *nanoseconds *= 2;
  // From 20000 the pauses double to 640000; the next, 1280000, is cut to 1000000.
  if (*nanoseconds > LONGEST_WAIT_PAUSE_NS) *nanoseconds = LONGEST_WAIT_PAUSE_NS;
}

int AwaitRequest(MPI_Request* request) {
  long pause = FIRST_WAIT_PAUSE_NS;
  for (;;) {
    int done = 0;
    const int result = MPI_Test(request, &done, MPI_STATUS_IGNORE);
    // An error ends the wait too, since done may then stay 0.
    if (result != MPI_SUCCESS || done) return result;
    PauseWait(&pause);
  }
}

int AwaitBarrier() {
  MPI_Request request;
  const int result = MPI_Ibarrier(MPI_COMM_WORLD, &request);
  return result != MPI_SUCCESS ? result : AwaitRequest(&request);
}

int AwaitBcast(void* buffer, int count, MPI_Datatype type, int root) {
  MPI_Request request;
  const int result = MPI_Ibcast(buffer, count, type, root, MPI_COMM_WORLD, &request);
  return result != MPI_SUCCESS ? result : AwaitRequest(&request);
}

int AwaitAllgather(const void* mine, int bytes, void* all) {
  MPI_Request request;
  const int result =
      MPI_Iallgather(mine, bytes, MPI_BYTE, all, bytes, MPI_BYTE, MPI_COMM_WORLD, &request);
  return result != MPI_SUCCESS ? result : AwaitRequest(&request);
}

int AwaitGather(const void* mine, int bytes, void* all, int root) {
  MPI_Request request;
  const int result =
      MPI_Igather(mine, bytes, MPI_BYTE, all, bytes, MPI_BYTE, root, MPI_COMM_WORLD, &request);
  return result != MPI_SUCCESS ? result : AwaitRequest(&request);
}

int AwaitAllreduce(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op) {
  MPI_Request request;
  const int result = MPI_Iallreduce(in, out, count, type, op, MPI_COMM_WORLD, &request);
  return result != MPI_SUCCESS ? result : AwaitRequest(&request);
}
