/*
 * Keeps each draw taken from another source in a growing array, so that after m_next is moved back
 * the same values are served again before the source is asked for more.
 */
#include "engine/fast/draw_replay.h"

#include <cstring>
#include <new>

CDrawReplay::~CDrawReplay() { delete[] m_draws; }

void CDrawReplay::Settle() {
  // With 10 draws kept and 7 handed out, the last 3 move to the front and m_next restarts at 0.
  m_count -= m_next;
  if (m_count) std::memmove(m_draws, m_draws + m_next, m_count * sizeof *m_draws);
  m_next = 0;
}

int CDrawReplay::Draw(void* self) {
  CDrawReplay& replay = *static_cast<CDrawReplay*>(self);
  if (replay.m_next < replay.m_count) return replay.m_draws[replay.m_next++];
  const int draw = replay.m_source.draw15(replay.m_source.data);
  if (replay.m_count == replay.m_capacity) {
    const size_t capacity = replay.m_capacity ? 2 * replay.m_capacity : 1024;
    int* draws = new (std::nothrow) int[capacity];
    if (!draws) {
      replay.m_lost = 1;
      return draw;
    }
    if (replay.m_count) std::memcpy(draws, replay.m_draws, replay.m_count * sizeof *draws);
    delete[] replay.m_draws;
    replay.m_draws = draws;
    replay.m_capacity = capacity;
  }
  replay.m_draws[replay.m_count++] = draw;
  ++replay.m_next;
  return draw;
}
