// Reference form of the search's primality decision, on the BigNum
// operations; the word kernels replace it where speed matters.
#include "bignum/mw_prime.h"

#include "bignum/bn_addsub.h"
#include "bignum/bn_divide.h"
#include "bignum/bn_modular.h"
#include "bignum/bn_random.h"
#include "bignum/bn_shift.h"

namespace {

// Together these bases decide the primality of an n that below_exact_bound accepts, so no random
// bases are drawn for it.
const uint16_t kExactBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

// Compares n as a 128-bit number; a non-zero word from n[2] up puts it over the bound. Needs words
// >= 1, as n[0] is read.
bool below_exact_bound(const uint64_t* n, int words) {
  for (int i = words - 1; i >= 2; --i) {
    if (n[i] != 0) return false;
  }
  const uint64_t high = words > 1 ? n[1] : 0;
  const uint64_t low = n[0];
  return high < MW_EXACT_BOUND_HIGH || (high == MW_EXACT_BOUND_HIGH && low < MW_EXACT_BOUND_LOW);
}

bool is_one(const BigNum* x) { return x->count == 1 && x->limbs[0] == 1; }

// The strong test of odd n > 2 = d x 2^s + 1 to base x (2 <= x <= n - 1).
bool strong_test(const BigNum* n, const BigNum* nMinus1, const BigNum* d, int s,
                 const BigNum* x) {
  BigNum y;
  BigNum next;
  bn_mod_pow(&y, x, d, n);
  if (is_one(&y) || bn_compare_abs(&y, nMinus1) == 0) return true;
  // At most s - 1 squarings follow. For n = 13, d = 3, s = 2 and x = 2, y starts as 8, then 64 mod
  // 13 = 12 = n - 1 passes.
  for (int j = 1; j < s; ++j) {
    bn_mod_pow(&next, &y, &BN_TWO, n);
    bn_copy(&y, &next);
    if (bn_compare_abs(&y, nMinus1) == 0) return true;
    // Here 1 is the square of a value other than 1 and n - 1, which cannot happen modulo a prime.
    if (is_one(&y)) return false;
  }
  return false;
}

}  // namespace

int mw_is_prime(const uint64_t* n, int words, int rounds) {
  BigNum value;
  mw_to_bignum(&value, n, words);
  if (value.count == 1 && value.limbs[0] < 4) return value.limbs[0] >= 2 ? 1 : 0;
  if ((value.limbs[0] & 1) == 0) return 0;
  if (rounds <= 0) rounds = 4;

  BigNum nMinus1;
  BigNum nMinus2;
  BigNum d;
  bn_sub_abs(&nMinus1, &value, &BN_ONE);
  bn_sub_abs(&nMinus2, &value, &BN_TWO);
  // n is odd and at least 5 here, so n - 1 is even and non-zero: the bit scan ends, with s >= 1.
  int s = 0;
  while (((nMinus1.limbs[s / 16] >> (s % 16)) & 1) == 0) ++s;
  bn_shr(&d, &nMinus1, s);

  if (below_exact_bound(n, words)) {
    for (uint16_t base : kExactBases) {
      BigNum x;
      bn_set_u16(&x, base);
      if (bn_compare_abs(&x, &nMinus1) >= 0) break;  // n <= 41: the bases below it decide
      if (!strong_test(&value, &nMinus1, &d, s, &x)) return 0;
    }
    return 1;
  }
  if (!strong_test(&value, &nMinus1, &d, s, &BN_TWO)) return 0;
  for (int round = 0; round < rounds; ++round) {
    BigNum drawn;
    BigNum offset;
    BigNum x;
    bn_random_bits(&drawn, 16 * value.count, nullptr, nullptr);
    drawn.sign = 1;
    // offset lies in 0..n - 3, so x lies in 2..n - 1, the range strong_test expects.
    bn_mod(&offset, &drawn, &nMinus2);
    bn_add_abs(&x, &offset, &BN_TWO);
    if (!strong_test(&value, &nMinus1, &d, s, &x)) return 0;
  }
  return 1;
}
