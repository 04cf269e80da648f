// The one way primes leave the output queue on a front end's thread: as
// whole lines for a file or a stream, as the newest prime alone for a
// display, or not at all when the primes are only counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "output/output_queue.h"

// What a drain keeps of the waiting primes; the rest are dropped.
enum QueueDrain {
  DRAIN_EVERY_LINE = 0,  // every line, oldest first, as the workers wrote it
  DRAIN_NEWEST = 1,      // the newest prime alone, without a line end
  DRAIN_NONE = 2,        // nothing
};

// Empties queue in one hold of its lock and appends what drain keeps to
// *lines, after what it holds already, so that a caller may gather several
// drains in one buffer; adds the number of primes taken to *primes unless it
// is null. Returns the number of bytes appended. Primes queued while the
// drain holds the lock wait for it and are the next drain's.
std::size_t DrainOutputQueue(COutputQueue* queue, QueueDrain drain, std::string* lines,
                             uint64_t* primes = nullptr);
