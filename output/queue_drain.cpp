#include "output/queue_drain.h"

std::size_t DrainOutputQueue(COutputQueue* queue, QueueDrain drain, const char* lineEnd,
                             std::string* lines) {
  const std::size_t before = lines->size();
  queue->Lock();
  if (drain == DRAIN_EVERY_LINE) {
    while (!queue->IsEmpty()) {
      *lines += queue->RemoveHead();
      *lines += lineEnd;
    }
  } else if (drain == DRAIN_NEWEST && !queue->IsEmpty()) {
    *lines += queue->RemoveTail();
  }
  queue->RemoveAll();
  queue->Unlock();
  return lines->size() - before;
}
