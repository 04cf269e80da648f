// The calling thread's processor affinity narrowed for a test, as taskset
// would narrow a program's, and given back when the scope ends, whatever
// assertion ends the test first. Threads started meanwhile inherit the
// narrowed mask.
#pragma once

#include <sched.h>

#include <cstddef>

class AffinityScope {
 public:
  AffinityScope() { m_saved = sched_getaffinity(0, sizeof m_original, &m_original) == 0; }
  ~AffinityScope() { Restore(); }
  AffinityScope(const AffinityScope&) = delete;
  AffinityScope& operator=(const AffinityScope&) = delete;

  // The mask the thread had when the scope began.
  const cpu_set_t& Original() const { return m_original; }

  // Narrows the thread to the first count processors of the original mask;
  // false when it has fewer or the system refuses.
  bool Narrow(std::size_t count) {
    if (!m_saved) return false;
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    std::size_t taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (!CPU_ISSET(cpu, &m_original)) continue;
      CPU_SET(cpu, &narrow);
      ++taken;
    }
    if (taken < count) return false;
    m_narrowed = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
    return m_narrowed;
  }

  // Gives the original mask back now; false when the system refuses.
  bool Restore() {
    if (!m_narrowed) return true;
    m_narrowed = sched_setaffinity(0, sizeof m_original, &m_original) != 0;
    return !m_narrowed;
  }

 private:
  cpu_set_t m_original;
  bool m_saved = false;
  bool m_narrowed = false;
};
