// A random source that keeps the draws it takes from another, so that draws
// taken ahead of their use can be handed out again, in their order. The
// batch test of a segment's survivors draws the bases of several rounds
// before it knows whether they are needed (a candidate that fails a round
// needs no more); the draws of the rounds not needed go to whatever would
// have drawn next, so every candidate gets the bases that the test of one
// candidate at a time gives it.
#pragma once

#include <cstddef>

#include "words/mw_prime.h"

class CDrawReplay {
 public:
  explicit CDrawReplay(MwRandomSource source) : m_source(source) {}
  ~CDrawReplay();
  CDrawReplay(const CDrawReplay&) = delete;
  CDrawReplay& operator=(const CDrawReplay&) = delete;

  // The source to draw from: the draws kept ahead first, then new ones.
  MwRandomSource Source() { return MwRandomSource{&Draw, this}; }

  // Where the next draw stands; valid until Settle.
  size_t Mark() const { return m_next; }

  // The draws from mark on are handed out again, in their order.
  void Rewind(size_t mark) { m_next = mark; }

  // The draws handed out are used for good: only those ahead stay kept.
  void Settle();

  // 0 once memory ran short and a draw could not be kept (a rewind past it
  // would go wrong): the caller is then to fail.
  int IsIntact() const { return m_lost ? 0 : 1; }

 private:
  static int Draw(void* self);

  MwRandomSource m_source;
  int* m_draws = nullptr;  // m_count kept, the next to hand out at m_next
  size_t m_count = 0;
  size_t m_capacity = 0;
  size_t m_next = 0;
  int m_lost = 0;
};
