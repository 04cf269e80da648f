// The consumer's bound on what the engine has delivered and the consumer
// has not yet taken (CPrimeEngine::SetDeliveryGate). The engine never waits
// in a delivery, which runs under its lock: a consumer thread may be waiting
// for that lock (its progress query, Abort) and would then never drain.
// Instead a worker of the fast path asks the gate before it takes its next
// segment, without the lock, and waits there while the consumer is full.
#pragma once

#include <atomic>
#include <cstdint>

class CDeliveryGate {
 public:
  virtual ~CDeliveryGate() = default;

  // Non-zero while the consumer takes more. Any thread, with the engine lock
  // held or not; never blocks beyond a lock of the gate's own that is never
  // held while the engine lock is taken.
  virtual int HasRoom() = 0;

  // Returns once HasRoom is non-zero, or once stop or error is, which the
  // engine sets and then calls Wake. Called by a worker without the engine
  // lock.
  virtual void WaitForRoom(const std::atomic<int32_t>& stop, const std::atomic<int32_t>& error) = 0;

  // The engine has set its stop or error flag: every WaitForRoom looks at
  // them again. Called with the engine lock held; under the same rule as
  // HasRoom.
  virtual void Wake() = 0;
};
