// A plain sieve of Eratosthenes over one closed range below 2^64, the
// second path of the sieve windows' answers: one bit per odd number, its
// sieving primes from a bit array of their own, no wheel, no segments.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// Calls found(p) for every prime of [first, last], ascending.
inline void PlainSieve(uint64_t first, uint64_t last,
                       const std::function<void(uint64_t)>& found) {
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(last)));
  while (root * root > last) --root;
  while ((root + 1) * (root + 1) <= last) ++root;
  std::vector<bool> composite(root + 1, false);
  std::vector<uint64_t> primes;
  for (uint64_t p = 2; p <= root; ++p) {
    if (composite[p]) continue;
    primes.push_back(p);
    for (uint64_t m = p * p; m <= root; m += p) composite[m] = true;
  }
  if (first <= 2 && last >= 2) found(2);
  const uint64_t oddFirst = first < 3 ? 3 : first | 1;
  if (oddFirst > last) return;
  // Bit k stands for oddFirst + 2 k.
  const uint64_t odds = (last - oddFirst) / 2 + 1;
  std::vector<uint64_t> crossed((odds + 63) / 64, 0);
  for (const uint64_t p : primes) {
    if (p == 2) continue;
    uint64_t m = p * p;
    if (m < oddFirst) m = (oddFirst + p - 1) / p * p;
    if (m % 2 == 0) m += p;
    for (uint64_t k = (m - oddFirst) / 2; k < odds; k += p) crossed[k / 64] |= uint64_t(1) << (k % 64);
  }
  for (uint64_t k = 0; k < odds; ++k) {
    if (!((crossed[k / 64] >> (k % 64)) & 1)) found(oddFirst + 2 * k);
  }
}
