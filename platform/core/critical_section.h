// A recursive lock that belongs to the thread that entered it.
#pragma once

#include <mutex>

// Like a Win32 critical section: the owning thread may enter it again (and
// must leave it as often), and it may stay entered across calls, e.g. entered
// in one member function and left in a later one, as long as the same thread
// leaves it. Leaving it from a thread that does not own it is undefined.
class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

// Holds a CriticalSection for one scope.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CriticalSectionLock() { m_section.Leave(); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CriticalSection& m_section;
};
