/*
 * Maps the drain mode to one locked queue call; primes whose text is dropped still count towards
 * the caller's total when one is given.
 */
#include "output/queue_drain.h"

std::size_t DrainOutputQueue(COutputQueue* queue, QueueDrain drain, std::string* lines,
                             uint64_t* primes) {
  uint64_t taken = 0;
  std::size_t bytes = 0;
  if (drain == DRAIN_EVERY_LINE) {
    bytes = queue->TakeLines(lines, &taken);
  } else if (drain == DRAIN_NEWEST) {
    bytes = queue->TakeNewest(lines, &taken);
  } else {
    taken = queue->Clear();
  }
  if (primes) *primes += taken;
  return bytes;
}
