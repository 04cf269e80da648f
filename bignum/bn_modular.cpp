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

#if defined(__SIZEOF_INT128__)

// A table record spread for the later passes: each 64-bit word of it as
// two words holding two limbs each, 32 bits apart (limbs 0 and 2 in even,
// 1 and 3 in odd), so that one 64-bit multiplication by a limb forms two
// limb products side by side without overlap (each is below 2^32).
struct SpreadRecord {
  uint64_t even[BN_MAX_LIMBS / 4];
  uint64_t odd[BN_MAX_LIMBS / 4];
};

void spread_record(SpreadRecord* out, const BigNum* p, int words) {
  for (int w = 0; w < words; ++w) {
    uint64_t limb[4];
    for (int i = 0; i < 4; ++i) limb[i] = 4 * w + i < p->count ? p->limbs[4 * w + i] : 0;
    out->even[w] = limb[0] | (limb[2] << 32);
    out->odd[w] = limb[1] | (limb[3] << 32);
  }
}

// The later passes, all of them, with the low part held as 64-bit words
// between passes. A pass adds digit x record for each of the (at most
// four) limbs above the low k, four limbs of each product at a time as
// even + odd x 2^16 in a 128-bit sum, and takes what lies above limb k-1
// as the next pass's digits. The same passes and the same values as
// fold_by_rows, with a quarter of its steps.
void fold_by_words(BigNum* r, const BigNumModContext* ctx) {
  const int k = ctx->size;
  const int words = (k + 3) / 4;
  const int topLimbs = k - 4 * (words - 1);  // limbs of the low part in the top word
  assert(r->count - k <= 4 && "fold_by_words: more than four limbs above the low part");

  uint64_t low[BN_MAX_LIMBS / 4];
  for (int w = 0; w < words; ++w) low[w] = 0;
  for (int t = 0; t < k; ++t) low[t / 4] |= uint64_t(r->limbs[t]) << (16 * (t % 4));
  uint64_t digits = 0;
  for (int t = r->count - 1; t >= k; --t) digits = (digits << 16) | r->limbs[t];

  SpreadRecord spread[4];
  int spreadCount = 0;
  while (digits != 0) {
    uint32_t digit[4];
    int used = 0;
    for (int j = 0; j < 4; ++j) {
      digit[j] = uint32_t(digits >> (16 * j)) & 0xFFFFu;
      if (digit[j] != 0) used = j + 1;
    }
    for (; spreadCount < used; ++spreadCount) {
      spread_record(&spread[spreadCount], &ctx->powers[spreadCount], words);
    }
    // Each word: low + for each digit (even x d + (odd x d) x 2^16) + carry,
    // below 2^64 + 4 (2^64 + 2^80) + 2^19: within 128 bits, and the carry
    // out stays below 2^19. One digit is by far the most common pass, two
    // the next; they get loops of their own.
    uint64_t carry = 0;  // below 2^19
    if (used == 1) {
      // The same sum in 64-bit halves: (odd x d) x 2^16 is its low 48 bits
      // moved up plus its high 16 bits for the next word.
      const SpreadRecord& p0 = spread[0];
      const uint64_t d0 = digit[0];
      for (int w = 0; w < words; ++w) {
        const uint64_t even = p0.even[w] * d0;
        const uint64_t odd = p0.odd[w] * d0;
        const uint64_t oddLow = odd << 16;
        uint64_t sum = low[w] + even;
        uint64_t next = (odd >> 48) + uint64_t(sum < even);
        sum += oddLow;
        next += uint64_t(sum < oddLow);
        sum += carry;
        next += uint64_t(sum < carry);
        low[w] = sum;
        carry = next;
      }
    } else if (used == 2) {
      const SpreadRecord& p0 = spread[0];
      const SpreadRecord& p1 = spread[1];
      const uint64_t d0 = digit[0];
      const uint64_t d1 = digit[1];
      for (int w = 0; w < words; ++w) {
        const uint64_t terms[5] = {p0.even[w] * d0, p1.even[w] * d1, (p0.odd[w] * d0) << 16,
                                   (p1.odd[w] * d1) << 16, carry};
        uint64_t sum = low[w];
        uint64_t next = ((p0.odd[w] * d0) >> 48) + ((p1.odd[w] * d1) >> 48);
        for (uint64_t term : terms) {
          sum += term;
          next += uint64_t(sum < term);
        }
        low[w] = sum;
        carry = next;
      }
    } else {
      for (int w = 0; w < words; ++w) {
        unsigned __int128 sum = static_cast<unsigned __int128>(low[w]) + carry;
        for (int j = 0; j < used; ++j) {
          sum += spread[j].even[w] * digit[j];
          sum += static_cast<unsigned __int128>(spread[j].odd[w] * digit[j]) << 16;
        }
        low[w] = uint64_t(sum);
        carry = uint64_t(sum >> 64);
      }
    }
    // What lies above limb k-1: the top word's bits above the low part,
    // and the carry out of the top word.
    const int keptBits = 16 * topLimbs;
    unsigned __int128 above = carry;
    if (keptBits < 64) {
      above = (above << (64 - keptBits)) | (low[words - 1] >> keptBits);
      low[words - 1] &= (uint64_t(1) << keptBits) - 1;
    }
    assert(above < (static_cast<unsigned __int128>(1) << 64) && "fold_by_words: digits overflow");
    digits = uint64_t(above);
  }

  for (int t = 0; t < k; ++t) r->limbs[t] = uint16_t(low[t / 4] >> (16 * (t % 4)));
  r->count = k;
  r->sign = 1;
  bn_normalise(r);
}

#else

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

#endif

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
#if defined(__SIZEOF_INT128__)
  if (r->count > k) fold_by_words(r, ctx);
#else
  while (r->count > k) fold_by_rows(r, ctx);
#endif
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
