// Results and time-outs of the waits on events and threads.
#pragma once

#include <cstdint>

enum : uint32_t {
  WAIT_OBJECT_0 = 0,            // the object (or, waiting for all, every object) is signalled
  WAIT_TIMEOUT = 258,           // the time-out passed first
  WAIT_FAILED = 0xFFFFFFFFu,    // the wait could not be made (no or too many objects)
};

// A time-out that never passes.
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// The most threads that one group wait accepts.
constexpr uint32_t MAXIMUM_WAIT_OBJECTS = 64;
