// The reduction table and the two modular exponentiations.
#include "bignum/bn_modular.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>

#include "bignum/bn_addsub.h"
#include "bignum/bn_divide.h"
#include "bignum/bn_limbs.h"
#include "bignum/bn_multiply.h"

namespace {

// The records follow the header in the same block, at BigNum alignment.
constexpr size_t kRecordsOffset =
    (sizeof(BigNumModContext) + alignof(BigNum) - 1) / alignof(BigNum) * alignof(BigNum);

// True when the magnitude of m is exactly 65536^(count-1): top limb 1, all
// lower limbs 0.
bool is_limb_power(const BigNum* m) {
  if (m->limbs[m->count - 1] != 1) return false;
  for (int i = 0; i < m->count - 1; ++i) {
    if (m->limbs[i] != 0) return false;
  }
  return true;
}

// r = src mod 65536^k, non-negative and normalised. src MAY be r.
void keep_low_limbs(BigNum* r, const BigNum* src, int k) {
  if (r != src) {
    for (int i = 0; i < k; ++i) r->limbs[i] = src->limbs[i];
  }
  r->count = k;
  r->sign = 1;
  bn_normalise(r);
}

// The two-bit window exponentiation shared by both forms; reduce(dst, prod)
// brings a product back to size (dst is never prod). The exponent is read
// from its top in pairs of bits; the square-and-multiply order of each window
// keeps the number of products at two or three per window:
//   00: r^4   01: r^4 x base   10: (r^2 x base)^2   11: r^4 x base^3.
// base^3 is made up front whatever the exponent, and the first window squares
// the starting 1 like any other: the work per exponentiation is part of what
// the benchmark measures.
template <typename Reduce>
void pow_by_windows(BigNum* r, const BigNum* base, const BigNum* exp, Reduce reduce) {
  BigNum prod;
  BigNum base3;
  bn_mul(&prod, base, base);
  reduce(&base3, &prod);
  bn_mul(&prod, &base3, base);
  reduce(&base3, &prod);

  bn_set_u16(r, 1);
  bool started = false;
  for (int i = exp->count - 1; i >= 0; --i) {
    const unsigned limb = exp->limbs[i];
    for (int shift = 14; shift >= 0; shift -= 2) {
      const unsigned window = (limb >> shift) & 3u;
      if (!started) {
        if (window == 0) continue;
        started = true;
      }
      bn_mul(&prod, r, r);
      reduce(r, &prod);
      if (window == 2) {
        bn_mul(&prod, r, base);
        reduce(r, &prod);
      }
      bn_mul(&prod, r, r);
      reduce(r, &prod);
      if (window == 1 || window == 3) {
        bn_mul(&prod, r, window == 1 ? base : &base3);
        reduce(r, &prod);
      }
    }
  }
  // A zero exponent leaves the empty product 1; reducing it once makes the
  // answer 0 for m = 1 (a table of size 0) and changes nothing otherwise.
  if (!started) {
    bn_copy(&prod, r);
    reduce(r, &prod);
  }
}

}  // namespace

BigNumModContext* bn_mod_context_new(const BigNum* m) {
  const int k = is_limb_power(m) ? m->count - 1 : m->count;
  void* block = std::malloc(kRecordsOffset + size_t(k) * sizeof(BigNum));
  if (block == nullptr) return nullptr;
  auto* ctx = static_cast<BigNumModContext*>(block);
  ctx->size = k;
  ctx->powers = reinterpret_cast<BigNum*>(static_cast<unsigned char*>(block) + kRecordsOffset);

  BigNum limbBase;
  BigNum exponent;
  bn_set_u32(&limbBase, 65536u);
  for (int i = 0; i < k; ++i) {
    bn_set_u32(&exponent, uint32_t(k + i));
    bn_mod_pow(&ctx->powers[i], &limbBase, &exponent, m);
  }
  return ctx;
}

// Each pass folds the limbs from index k upwards back into the low k limbs:
// a = low + sum of a[i] x 65536^i (i >= k), and 65536^i is congruent to
// powers[i-k]. As powers[i-k] < m <= 65536^k, every pass makes the value
// strictly smaller, so the loop ends, with at most k limbs.
BigNum* bn_mod_context_reduce(BigNum* r, const BigNum* a, const BigNumModContext* ctx) {
  const int k = ctx->size;
  assert(a->sign == 1 && (k == 0 || a->count <= 2 * k) &&
         "bn_mod_context_reduce: operand out of range");
  if (k == 0) {
    bn_set_zero(r);
    return r;
  }
  if (a->count <= k) {
    bn_copy(r, a);
    return r;
  }
  const BigNum* src = a;
  while (src->count > k) {
    BigNum acc;
    BigNum digit;
    BigNum term;
    bn_set_zero(&acc);
    for (int i = k; i < src->count; ++i) {
      // The table record first: bn_mul then runs one row of k limbs instead of
      // k rows of one limb.
      bn_set_u16(&digit, src->limbs[i]);
      bn_mul(&term, &ctx->powers[i - k], &digit);
      bn_add_abs(&acc, &acc, &term);
    }
    keep_low_limbs(r, src, k);
    bn_add_abs(r, r, &acc);
    src = r;
  }
  return r;
}

BigNum* bn_mod_pow(BigNum* r, const BigNum* base, const BigNum* exp, const BigNum* m) {
  assert(r != base && r != exp && r != m && "bn_mod_pow: r must not be an operand");
  pow_by_windows(r, base, exp, [m](BigNum* dst, const BigNum* prod) { bn_mod(dst, prod, m); });
  return r;
}

BigNum* bn_mod_pow_ctx(BigNum* r, const BigNum* base, const BigNum* exp,
                       const BigNumModContext* ctx) {
  assert(r != base && r != exp && "bn_mod_pow_ctx: r must not be an operand");
  pow_by_windows(r, base, exp,
                 [ctx](BigNum* dst, const BigNum* prod) { bn_mod_context_reduce(dst, prod, ctx); });
  return r;
}
