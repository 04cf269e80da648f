// Sieving primes with several multiples in each stretch of the sieve they
// cross: a whole turn of the modulo 30 wheel (eight multiples in p bytes)
// per loop step, with the byte offsets and bit masks of the prime's residue
// class fixed at compile time. The small primes cross each first-level
// cache block this way, the medium ones each segment.
#pragma once

#include <cstdint>
#include <vector>

class TurnCrosser {
 public:
  void Clear();

  // Adds the sieving prime p (7 < p < 2^32) whose next multiple lies offset
  // bytes past the start of the next stretch crossed, at wheel position
  // position (of the modulo 30 wheel). Throws std::bad_alloc when memory is
  // short.
  void Add(uint32_t p, uint32_t offset, uint32_t position);

  // Crosses off the multiples in the stretch's bytes bytes, then moves
  // every prime on to the next stretch, which starts right after this one.
  void Cross(uint8_t* stretch, uint32_t bytes);

 private:
  struct Prime {
    uint32_t q;         // p / 30
    uint32_t offset;    // of the next multiple, from the stretch's start
    uint32_t position;  // wheel position of the next multiple
  };
  // One list per residue class of p mod 30: the class picks the crossing
  // loop, and a list of one class keeps that choice predictable.
  std::vector<Prime> m_primes[8];
};

// The same crossing for primes with few multiples in each stretch (the
// medium ones, crossing whole segments): there the jump into the wheel
// turn at each prime's own position would be mispredicted at nearly every
// prime. So the primes are kept in one list per residue class and wheel
// position: each list enters its turn at the same place (the jump is fixed
// at compile time), and each prime moves on to the list of the position
// where its crossing stopped, for the next stretch.
class GroupedTurnCrosser {
 public:
  void Clear();

  // As TurnCrosser's.
  void Add(uint32_t p, uint32_t offset, uint32_t position);
  void Cross(uint8_t* stretch, uint32_t bytes);

 private:
  struct Prime {
    uint32_t q;       // p / 30
    uint32_t offset;  // of the next multiple, from the stretch's start
  };
  // Index 8 c + i: residue class c, next multiple at wheel position i;
  // m_moved receives the primes crossed in the current stretch.
  std::vector<Prime> m_lists[64];
  std::vector<Prime> m_moved[64];
};
