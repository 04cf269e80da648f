// The modulo 30 wheel of the sieve's bit array and the modulo 210 wheel of
// its larger sieving primes.
//
// Representation: byte b of the sieve holds the numbers 30b + 1, 30b + 7,
// 30b + 11, 30b + 13, 30b + 17, 30b + 19, 30b + 23 and 30b + 29 in its bits
// 0 to 7 (the residues coprime to 30, ascending), so bytes and bits in
// ascending order list the numbers in ascending order. A set bit is a number
// not (yet) crossed off. 2, 3 and 5 have no bit.
//
// A sieving prime p = 30q + r (p > 7, r one of the residues) crosses off its
// multiples p * k with k coprime to the wheel: 30 for the smallest primes,
// 210 for the others, which then also skip the multiples of 7 (already
// crossed off by the pre-sieve). For k = M j + K_i (M the wheel's modulus,
// K_i its residues) the multiple lies in byte
//     floor(p k / 30) = (p M / 30) j + q K_i + floor(r K_i / 30)
// at the bit of r K_i mod 30, so going from K_i to K_(i+1) moves
//     q (K_(i+1) - K_i) + floor(r K_(i+1) / 30) - floor(r K_i / 30)
// bytes; with K_(count) = M + 1 the same formula wraps to the next turn.
// The step tables below hold, per residue class of p and wheel position,
// the bit mask to clear and the two parts of that move.
#pragma once

#include <cstdint>

// The residues of the bits, ascending.
inline constexpr uint8_t WHEEL30_RESIDUES[8] = {1, 7, 11, 13, 17, 19, 23, 29};

// The bit of a residue modulo 30, or 0xFF for one that shares a factor with 30.
struct Wheel30BitTable {
  uint8_t bit[30];
};
constexpr Wheel30BitTable MakeWheel30BitTable() {
  Wheel30BitTable t{};
  for (int i = 0; i < 30; ++i) t.bit[i] = 0xFF;
  for (int i = 0; i < 8; ++i) t.bit[WHEEL30_RESIDUES[i]] = static_cast<uint8_t>(i);
  return t;
}
inline constexpr Wheel30BitTable WHEEL30_BITS = MakeWheel30BitTable();

// One move of a sieving prime: clear `mask`'s zero bit in the current byte,
// advance q * dq + dc bytes, continue at table index `next`.
struct WheelStep {
  uint8_t mask;
  uint8_t dq;
  uint8_t dc;
  uint8_t unused;
  uint16_t next;
  uint16_t unused2;  // 8 bytes: a step is found by one scaled index
};

// A wheel of modulus M and its N residues coprime to M (N = 8 for 30,
// 48 for 210), with its step table indexed by (residue class of p) * N +
// (position of k), and the position of the first k >= x coprime to M for
// every x mod M.
template <int M, int N>
struct WheelTable {
  uint16_t residues[N + 1];      // ascending, then M + 1
  WheelStep steps[8 * N];
  uint8_t nextPosition[M];       // position of the first residue >= x
  uint8_t nextDistance[M];       // that residue minus x
};

constexpr int Gcd(int a, int b) { return b == 0 ? a : Gcd(b, a % b); }

template <int M, int N>
constexpr WheelTable<M, N> MakeWheelTable() {
  WheelTable<M, N> t{};
  int n = 0;
  for (int k = 1; k < M; ++k) {
    if (Gcd(k, M) == 1) t.residues[n++] = static_cast<uint16_t>(k);
  }
  t.residues[N] = M + 1;
  for (int c = 0; c < 8; ++c) {
    const int r = WHEEL30_RESIDUES[c];
    for (int i = 0; i < N; ++i) {
      const int k = t.residues[i];
      const int k1 = t.residues[i + 1];
      WheelStep& s = t.steps[c * N + i];
      s.mask = static_cast<uint8_t>(~(1u << WHEEL30_BITS.bit[(r * k) % 30]));
      s.dq = static_cast<uint8_t>(k1 - k);
      s.dc = static_cast<uint8_t>((r * k1) / 30 - (r * k) / 30);
      s.unused = 0;
      s.unused2 = 0;
      s.next = static_cast<uint16_t>(c * N + (i + 1) % N);
    }
  }
  for (int x = 0; x < M; ++x) {
    int i = 0;
    while (i < N && t.residues[i] < x) ++i;
    t.nextPosition[x] = static_cast<uint8_t>(i % N);
    t.nextDistance[x] = static_cast<uint8_t>(t.residues[i] - x);
  }
  return t;
}

inline constexpr WheelTable<30, 8> WHEEL30 = MakeWheelTable<30, 8>();
inline constexpr WheelTable<210, 48> WHEEL210 = MakeWheelTable<210, 48>();

// The numbers of one byte at or above the residue x (0 <= x < 30), and at or
// below it.
inline constexpr uint8_t Wheel30MaskFrom(uint32_t x) {
  uint8_t m = 0;
  for (int i = 0; i < 8; ++i) {
    if (WHEEL30_RESIDUES[i] >= x) m = static_cast<uint8_t>(m | (1u << i));
  }
  return m;
}
inline constexpr uint8_t Wheel30MaskThrough(uint32_t x) {
  uint8_t m = 0;
  for (int i = 0; i < 8; ++i) {
    if (WHEEL30_RESIDUES[i] <= x) m = static_cast<uint8_t>(m | (1u << i));
  }
  return m;
}

// Where a sieving prime p (> 7) starts crossing off in a segment whose
// first number is low: its first multiple p * k >= max(p * p, low) with k
// coprime to the wheel's modulus. Sets *byte to that multiple's byte and
// *position to k's wheel position; returns false when the multiple exceeds
// 2^64 - 1 (p has nothing left to cross off).
// FirstMultipleFrom takes k = ceil(low / p), the least k with p k >= low,
// computed by its caller (eight at a time: quotient_kernels.h).
template <int M, int N>
inline bool FirstMultipleFrom(const WheelTable<M, N>& wheel, uint32_t p, uint64_t k, uint64_t* byte,
                              uint32_t* position) {
  if (k < p) k = p;
  const uint32_t x = static_cast<uint32_t>(k % M);
  k += wheel.nextDistance[x];
  const unsigned __int128 multiple = static_cast<unsigned __int128>(k) * p;
  if (multiple >> 64) return false;
  *byte = static_cast<uint64_t>(multiple) / 30;
  *position = wheel.nextPosition[x];
  return true;
}

template <int M, int N>
inline bool FirstMultiple(const WheelTable<M, N>& wheel, uint32_t p, uint64_t low, uint64_t* byte,
                          uint32_t* position) {
  // (A double quotient with one correction measured slower than the
  // division on the processors at hand, one prime at a time.)
  uint64_t k = low / p;
  if (k * p < low) ++k;
  return FirstMultipleFrom(wheel, p, k, byte, position);
}
