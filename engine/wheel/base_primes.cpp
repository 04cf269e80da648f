/*
 * Builds the list with a plain sieve of Eratosthenes and holds it in a function-local static.
 */
#include "engine/wheel/base_primes.h"

namespace {

std::vector<uint32_t> SieveBasePrimes() {
  constexpr uint32_t bound = 1u << 16;
  std::vector<bool> composite(bound, false);
  std::vector<uint32_t> primes;
  for (uint32_t n = 2; n < bound; ++n) {
    if (composite[n]) continue;
    primes.push_back(n);
    // n is at most 65535, so n * n still fits in 32 bits.
    for (uint32_t m = n * n; m < bound; m += n) composite[m] = true;
  }
  return primes;
}

}  // namespace

const std::vector<uint32_t>& BasePrimes() {
  static const std::vector<uint32_t> primes = SieveBasePrimes();
  return primes;
}
