// The one way texts leave the output queue on a front end's thread: as whole
// lines for a file or a stream, as the newest text alone for a display, or
// not at all when the primes are only counted.
#pragma once

#include <cstddef>
#include <string>

#include "output/output_queue.h"

// What a drain keeps of the waiting texts; the rest are dropped.
enum QueueDrain {
  DRAIN_EVERY_LINE = 0,  // every text, oldest first, each one line ending in lineEnd
  DRAIN_NEWEST = 1,      // the newest text alone, without a line end
  DRAIN_NONE = 2,        // nothing
};

// Empties queue in one hold of its lock and appends what drain keeps to
// *lines, after what it holds already, so that a caller may gather several
// drains in one buffer. lineEnd (not null) ends each line of
// DRAIN_EVERY_LINE; the other drains do not use it. Returns the number of
// bytes appended. A text queued while the drain holds the lock waits for it
// and is the next drain's. The caller MUST NOT hold the queue's lock.
std::size_t DrainOutputQueue(COutputQueue* queue, QueueDrain drain, const char* lineEnd,
                             std::string* lines);
