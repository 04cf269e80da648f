// The reduction table and the two modular exponentiations.
#include "bignum/bn_modular.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>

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

namespace {

// The first pass of the reduction, with up to k limbs above the low k: the
// sum low + a[k] powers[0] + a[k+1] powers[1] + ... gathered in 64-bit
// column sums (two table records per pass over the columns) and carried
// once. r MAY be src. Leaves at most k + 2 limbs (the sum is below
// 65536^k (1 + k x 65535)).
void fold_by_columns(BigNum* r, const BigNum* src, const BigNumModContext* ctx) {
  const int k = ctx->size;
  alignas(16) uint64_t columns[BN_MAX_LIMBS];
  for (int t = 0; t < k; ++t) columns[t] = src->limbs[t];
  int i = k;
  for (; i + 1 < src->count; i += 2) {
    const BigNum* p0 = &ctx->powers[i - k];
    const BigNum* p1 = &ctx->powers[i + 1 - k];
    if (p0->count == p1->count) {
      bn_limbs_add_two_rows(columns, p0->limbs, src->limbs[i], p1->limbs, src->limbs[i + 1],
                            p0->count);
    } else {
      bn_limbs_add_row(columns, p0->limbs, p0->count, src->limbs[i]);
      bn_limbs_add_row(columns, p1->limbs, p1->count, src->limbs[i + 1]);
    }
  }
  if (i < src->count) {
    const BigNum* p = &ctx->powers[i - k];
    bn_limbs_add_row(columns, p->limbs, p->count, src->limbs[i]);
  }
  uint64_t carry = bn_limbs_carry_columns(r->limbs, columns, k);
  int count = k;
  while (carry) {
    r->limbs[count++] = uint16_t(carry);
    carry >>= 16;
  }
  r->count = count;
  r->sign = 1;
  bn_normalise(r);
}

// A later pass, with the few limbs left above the low k (two at most after
// the first pass): each one's table record is added into the low limbs in
// place, row by row, and the carries out of limb k-1 make the new top.
// (Gathering columns again would re-read limbs just written one by one as
// wide words, which stalls on the stores still in flight.)
void fold_by_rows(BigNum* r, const BigNumModContext* ctx) {
  const int k = ctx->size;
  uint32_t top = 0;
  for (int i = k; i < r->count; ++i) {
    const BigNum* p = &ctx->powers[i - k];
    top += bn_limbs_fold_row(r->limbs, k, p->limbs, p->count, r->limbs[i]);
  }
  int count = k;
  while (top) {
    r->limbs[count++] = uint16_t(top);
    top >>= 16;
  }
  r->count = count;
  bn_normalise(r);
}

}  // namespace

// Each pass folds the limbs from index k upwards back into the low k limbs:
// a = low + sum of a[i] x 65536^i (i >= k), and 65536^i is congruent to
// powers[i-k]. As powers[i-k] < m <= 65536^k, every pass makes the value
// strictly smaller, so the loop ends, with at most k limbs. How a pass adds
// up its limb-by-record products does not change its value.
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
  fold_by_columns(r, a, ctx);
  while (r->count > k) fold_by_rows(r, ctx);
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
