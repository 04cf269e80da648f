// The prime texts on their way from the search workers to the front end's
// thread (the window's, the command line's, a rank's main thread), which
// takes them out through DrainOutputQueue (output/queue_drain.h).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

// A list of texts with its own lock. Worker threads append at the tail from
// the prime callback, with the engine lock held; the window's thread takes
// texts from it alone, never holding the engine lock. While a search can run,
// every list operation is made between Lock and Unlock; none of them locks by
// itself. The lock is not recursive: a thread that holds it MUST NOT call
// Lock again.
class COutputQueue {
 public:
  COutputQueue() = default;
  COutputQueue(const COutputQueue&) = delete;
  COutputQueue& operator=(const COutputQueue&) = delete;
  virtual ~COutputQueue() = default;

  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }

  // Appends a copy of text (a NUL-terminated string, not null) at the tail.
  void AddTail(const char* text);

  // Removes the text at the head (the oldest) or at the tail (the newest) and
  // returns it. The queue SHOULD NOT be empty; if it is, the result is an
  // empty text and nothing changes.
  std::string RemoveHead();
  std::string RemoveTail();

  // 1 when the queue holds no text, else 0.
  int IsEmpty() const { return m_texts.empty() ? 1 : 0; }

  std::size_t GetCount() const { return m_texts.size(); }

  // Drops every text.
  void RemoveAll() { m_texts.clear(); }

 private:
  std::mutex m_mutex;
  std::deque<std::string> m_texts;
};
