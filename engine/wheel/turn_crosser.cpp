#include "engine/wheel/turn_crosser.h"

#include <utility>

#include "engine/wheel/wheel_geometry.h"

namespace {

// For p = r (mod 30), r = K_C: the bit mask that crosses off p k for
// k = K_i (mod 30), and the move to the next multiple, q dq + dc bytes.
template <int C, int I>
struct TurnStep {
  static constexpr uint8_t mask = WHEEL30.steps[C * 8 + I].mask;
  static constexpr uint32_t dq = WHEEL30.steps[C * 8 + I].dq;
  static constexpr uint32_t dc = WHEEL30.steps[C * 8 + I].dc;
};

// The multiples in s[0, end) of p = 30 q + K_C, from the one at offset and
// wheel position position; leaves both at the first multiple past end.
//
// The switch enters the wheel turn at the prime's position and crosses off
// one multiple per case, checking the end each time, up to the turn's
// start; from there whole turns run without checks while the turn's last
// multiple, q (K_7 - 1) + floor(r K_7 / 30) bytes past its first, lies
// before end (the offsets within a turn follow from wheel_geometry.h with
// j fixed).
template <int C>
inline __attribute__((always_inline)) void CrossPrime(uint8_t* s, uint32_t end, uint32_t q, uint32_t& offset,
                                                      uint32_t& position) {
  constexpr uint32_t r = WHEEL30_RESIDUES[C];
  uint32_t o = offset;
#define ZV_TURN_CASE(I)                                    \
  case I:                                                  \
    if (o >= end) {                                        \
      position = I;                                        \
      break;                                               \
    }                                                      \
    s[o] &= TurnStep<C, I>::mask;                          \
    o += q * TurnStep<C, I>::dq + TurnStep<C, I>::dc;      \
    [[fallthrough]];
  for (uint32_t at = position;; at = 0) {
    bool stopped = true;
    switch (at) {
      ZV_TURN_CASE(0)
      ZV_TURN_CASE(1)
      ZV_TURN_CASE(2)
      ZV_TURN_CASE(3)
      ZV_TURN_CASE(4)
      ZV_TURN_CASE(5)
      ZV_TURN_CASE(6)
      ZV_TURN_CASE(7)
      default:
        stopped = false;
    }
    if (stopped) break;
    const uint32_t o1 = q * 6 + (r * 7) / 30;
    const uint32_t o2 = q * 10 + (r * 11) / 30;
    const uint32_t o3 = q * 12 + (r * 13) / 30;
    const uint32_t o4 = q * 16 + (r * 17) / 30;
    const uint32_t o5 = q * 18 + (r * 19) / 30;
    const uint32_t o6 = q * 22 + (r * 23) / 30;
    const uint32_t o7 = q * 28 + (r * 29) / 30;
    const uint32_t p = q * 30 + r;
    if (end > o7) {
      const uint32_t stop = end - o7;
      for (; o < stop; o += p) {
        s[o] &= TurnStep<C, 0>::mask;
        s[o + o1] &= TurnStep<C, 1>::mask;
        s[o + o2] &= TurnStep<C, 2>::mask;
        s[o + o3] &= TurnStep<C, 3>::mask;
        s[o + o4] &= TurnStep<C, 4>::mask;
        s[o + o5] &= TurnStep<C, 5>::mask;
        s[o + o6] &= TurnStep<C, 6>::mask;
        s[o + o7] &= TurnStep<C, 7>::mask;
      }
    }
  }
#undef ZV_TURN_CASE
  offset = o;
}

}  // namespace

void TurnCrosser::Clear() {
  for (std::vector<Prime>& list : m_primes) list.clear();
}

void TurnCrosser::Add(uint32_t p, uint32_t offset, uint32_t position) {
  m_primes[WHEEL30_BITS.bit[p % 30]].push_back(Prime{p / 30, offset, position});
}

namespace {

template <int C, typename List>
void CrossList(List& primes, uint8_t* stretch, uint32_t bytes) {
  for (auto& prime : primes) {
    CrossPrime<C>(stretch, bytes, prime.q, prime.offset, prime.position);
    prime.offset -= bytes;
  }
}

}  // namespace

void TurnCrosser::Cross(uint8_t* stretch, uint32_t bytes) {
  CrossList<0>(m_primes[0], stretch, bytes);
  CrossList<1>(m_primes[1], stretch, bytes);
  CrossList<2>(m_primes[2], stretch, bytes);
  CrossList<3>(m_primes[3], stretch, bytes);
  CrossList<4>(m_primes[4], stretch, bytes);
  CrossList<5>(m_primes[5], stretch, bytes);
  CrossList<6>(m_primes[6], stretch, bytes);
  CrossList<7>(m_primes[7], stretch, bytes);
}

void GroupedTurnCrosser::Clear() {
  for (std::vector<Prime>& list : m_lists) list.clear();
}

void GroupedTurnCrosser::Add(uint32_t p, uint32_t offset, uint32_t position) {
  m_lists[WHEEL30_BITS.bit[p % 30] * 8 + position].push_back(Prime{p / 30, offset});
}

namespace {

// The primes of class C whose next multiple lies at wheel position P:
// crossed from there (a switch entered at a constant), each then put in
// moved[its new position], moved to the next stretch.
template <int C, int P, typename Prime>
void CrossGroup(const std::vector<Prime>& primes, std::vector<Prime>* moved, uint8_t* stretch, uint32_t bytes) {
  for (const Prime& prime : primes) {
    uint32_t offset = prime.offset;
    uint32_t position = P;
    CrossPrime<C>(stretch, bytes, prime.q, offset, position);
    moved[position].push_back(Prime{prime.q, offset - bytes});
  }
}

template <int C, typename Prime, int... P>
void CrossClass(std::vector<Prime>* lists, std::vector<Prime>* moved, uint8_t* stretch, uint32_t bytes,
                std::integer_sequence<int, P...>) {
  (CrossGroup<C, P>(lists[P], moved, stretch, bytes), ...);
}

template <typename Prime, int... C>
void CrossClasses(std::vector<Prime>* lists, std::vector<Prime>* moved, uint8_t* stretch, uint32_t bytes,
                  std::integer_sequence<int, C...>) {
  (CrossClass<C>(lists + 8 * C, moved + 8 * C, stretch, bytes, std::make_integer_sequence<int, 8>{}), ...);
}

}  // namespace

void GroupedTurnCrosser::Cross(uint8_t* stretch, uint32_t bytes) {
  CrossClasses(m_lists, m_moved, stretch, bytes, std::make_integer_sequence<int, 8>{});
  for (int i = 0; i < 64; ++i) {
    m_lists[i].swap(m_moved[i]);
    m_moved[i].clear();
  }
}
