#include "engine/fast/small_primes.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

SmallPrimeTable g_table{nullptr, 0};
std::once_flag g_built;

// The odd primes below SMALL_PRIME_BOUND, in order, by an odd-only sieve of
// Eratosthenes run block by block (a block stays in the cache): entry i of
// a block stands for 2 (blockStart + i) + 1. out MUST hold every one of
// them. Returns their number, or 0 when memory is short.
uint32_t SieveOddPrimes(SmallPrime* out) {
  constexpr uint32_t ODDS = SMALL_PRIME_BOUND / 2;
  constexpr uint32_t BLOCK = 1u << 16;
  constexpr uint32_t ROOT = 1u << 12;  // sqrt(SMALL_PRIME_BOUND)
  static_assert(ODDS % BLOCK == 0 && BLOCK % 8 == 0, "blocks are whole words");
  // The odd primes below the square root, by the plain sieve.
  unsigned char small[ROOT / 2] = {};
  uint32_t basePrimes[ROOT / 2];
  uint64_t nextMultiple[ROOT / 2];  // index of the next odd multiple to mark
  uint32_t baseCount = 0;
  for (uint32_t i = 1; i < ROOT / 2; ++i) {
    if (small[i]) continue;
    const uint32_t p = 2 * i + 1;
    for (uint32_t j = (p * p) / 2; j < ROOT / 2; j += p) small[j] = 1;
    basePrimes[baseCount] = p;
    nextMultiple[baseCount] = (uint64_t(p) * p) / 2;
    ++baseCount;
  }
  unsigned char* block = new (std::nothrow) unsigned char[BLOCK];
  if (!block) return 0;
  uint32_t count = 0;
  for (uint32_t blockStart = 0; blockStart < ODDS; blockStart += BLOCK) {
    const uint32_t length = ODDS - blockStart < BLOCK ? ODDS - blockStart : BLOCK;
    std::memset(block, 0, length);
    if (blockStart == 0) block[0] = 1;  // 1
    for (uint32_t k = 0; k < baseCount; ++k) {
      uint64_t j = nextMultiple[k];
      for (; j < blockStart + length; j += basePrimes[k]) block[j - blockStart] = 1;
      nextMultiple[k] = j;
    }
    // The unmarked bytes, eight at a time (length is a multiple of 8): a
    // branch per byte would guess wrong at every eighth or so.
    for (uint32_t i = 0; i < length; i += 8) {
      uint64_t marks;
      std::memcpy(&marks, block + i, 8);
      for (uint64_t open = ~marks & 0x0101010101010101ull; open != 0; open &= open - 1) {
        const uint32_t p = 2 * (blockStart + i + uint32_t(__builtin_ctzll(open)) / 8) + 1;
        // p is odd, so 2^64 / p is not whole, and floor(inverse / 2^32) is
        // floor(2^32 / p): 2^32 mod p without a second division.
        const uint64_t inverse = ~uint64_t(0) / p;
        out[count].p = p;
        out[count].inverse = inverse;
        out[count].pow32 = static_cast<uint32_t>((uint64_t(1) << 32) - (inverse >> 32) * p);
        ++count;
      }
    }
  }
  delete[] block;
  return count;
}

void Build() {
  // The number of odd primes below 2^24 (one less than pi(2^24) = 1077871).
  constexpr uint32_t ODD_PRIMES = 1077870;
  SmallPrime* primes = new (std::nothrow) SmallPrime[ODD_PRIMES];
  if (!primes) return;
  const uint32_t count = SieveOddPrimes(primes);
  if (count != ODD_PRIMES) {
    delete[] primes;
    return;
  }
  g_table.primes = primes;
  g_table.count = count;
}

}  // namespace

const SmallPrimeTable& SmallPrimes() {
  std::call_once(g_built, Build);
  return g_table;
}

uint32_t SmallPrimesUpTo(const SmallPrimeTable& table, uint64_t limit) {
  uint32_t low = 0;
  uint32_t high = table.count;  // the answer lies in [low, high]
  while (low < high) {
    uint32_t mid = low + (high - low) / 2;
    if (table.primes[mid].p <= limit) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}
