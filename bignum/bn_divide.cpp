// Long division with remainder in base 65536.
//
// The divisor b (n limbs, top limb d) is used as it is, without a
// normalising shift. The partial remainder r starts as the top n-1 limbs of
// a; each round brings down the next limb of a and, when r >= b, finds the
// quotient limb floor(r / b) and subtracts its multiple of b.
//
// The estimate: with E the two limbs of r at positions n and n-1 (r has n or
// n+1 limbs, and r < 65536 b), the quotient limb lies between E / (d + 1) and
// (E + 1) / d, since b lies between d and d + 1 times 65536^(n-1). The bounds
// are close when d is large and up to half the limb range apart when d is 1.
// bn_div_step bisects between them with multiply-by-limb and subtract steps:
// each step either lowers the upper bound to the midpoint or subtracts
// mid x b, collects mid and continues with the rest of the quotient limb,
// from then on with a lower bound of 1 so that every subtraction takes at
// least one b and the loop ends.
#include "bignum/bn_divide.h"

#include <cassert>
#include <cstring>

#include "bignum/bn_limbs.h"

namespace {

// The scratch multiple t = |b| x m of a quotient-limb step. It has one limb
// more than a record, since b may use all BN_MAX_LIMBS limbs and m x b one
// more; it never exceeds the partial remainder it is compared with.
struct Multiple {
  int count;
  uint16_t limbs[BN_MAX_LIMBS + 1];
};

void times_limb(Multiple* t, const BigNum* b, uint32_t m) {
  if (m == 0) {
    t->count = 1;
    t->limbs[0] = 0;
    return;
  }
  t->count = bn_limbs_mul_u16(t->limbs, b->limbs, b->count, uint16_t(m));
}

bool below(const BigNum* r, const Multiple* t) {
  return bn_limbs_compare(r->limbs, r->count, t->limbs, t->count) < 0;
}

bool below(const BigNum* r, const BigNum* b) {
  return bn_limbs_compare(r->limbs, r->count, b->limbs, b->count) < 0;
}

// r = r - t for r >= t, r non-negative.
void reduce(BigNum* r, const Multiple* t) {
  r->count = bn_limbs_sub(r->limbs, r->limbs, r->count, t->limbs, t->count);
}

// One quotient limb: on entry b <= r < 65536 b (magnitudes, r non-negative)
// and lo <= floor(r / b) <= hi <= 65535. Returns floor(r / b) and leaves
// r reduced below b.
uint16_t bn_div_step(BigNum* r, const BigNum* b, uint32_t hi, uint32_t lo) {
  Multiple t;
  if (hi == lo) {
    times_limb(&t, b, hi);
    reduce(r, &t);
    return uint16_t(hi);
  }
  uint32_t s = 0;
  for (;;) {
    uint32_t mid = (hi + lo) / 2;
    times_limb(&t, b, mid);
    if (below(r, &t)) {
      hi = mid;
      continue;
    }
    reduce(r, &t);
    s += mid;
    hi = hi - mid + 1;
    lo = 1;
    if (below(r, b)) return uint16_t(s);
  }
}

// bn_div_step for a divisor of at most three limbs, whose partial remainder
// (at most four limbs) is one machine word: the same bounds and the same
// bisection, each multiple, comparison and subtraction a single operation.
uint16_t div_step_in_word(uint64_t* r, uint64_t b, uint32_t hi, uint32_t lo) {
  if (hi == lo) {
    *r -= b * hi;
    return uint16_t(hi);
  }
  // Written without branches on the comparison, whose outcome is random: a
  // step either lowers hi to mid (r < t) or takes t off r and collects mid.
  uint64_t rest = *r;
  uint32_t s = 0;
  for (;;) {
    const uint32_t mid = (hi + lo) / 2;
    const uint64_t t = b * mid;
    const bool below = rest < t;
    const uint64_t taken = below ? 0 : t;
    const uint32_t collected = below ? 0 : mid;
    hi = below ? mid : hi - mid + 1;
    lo = below ? lo : 1;
    rest -= taken;
    s += collected;
    if (!below && rest < b) break;
  }
  *r = rest;
  return uint16_t(s);
}

// The rounds of divide_rounds for n = count of b <= 3, with the partial
// remainder held in one word: bringing down a limb is r x 65536 + a[i]
// (r < b keeps it below 65536 b < 2^64), and E is r's limbs n and n - 1.
void divide_rounds_in_word(BigNum* q, BigNum* r, const BigNum* a, const BigNum* b) {
  const int n = b->count;
  const int m = a->count - n;
  const uint32_t d = b->limbs[n - 1];
  uint64_t divisor = 0;
  for (int i = n - 1; i >= 0; --i) divisor = (divisor << 16) | b->limbs[i];
  uint64_t rest = 0;
  for (int i = m + n - 1; i > m; --i) rest = (rest << 16) | a->limbs[i];

  for (int i = m; i >= 0; --i) {
    rest = (rest << 16) | a->limbs[i];
    uint16_t digit = 0;
    if (rest >= divisor) {
      const uint32_t E = uint32_t(rest >> (16 * (n - 1)));
      uint32_t lo = E / (d + 1);
      uint64_t hi = (uint64_t(E) + 1) / d;
      if (lo > 0xFFFF) lo = 0xFFFF;
      if (hi > 0xFFFF) hi = 0xFFFF;
      digit = div_step_in_word(&rest, divisor, uint32_t(hi), lo);
    }
    if (q) q->limbs[i] = digit;
  }
  r->sign = 1;
  r->count = 1;
  r->limbs[0] = 0;
  for (int i = 0; rest != 0; ++i, rest >>= 16) {
    r->limbs[i] = uint16_t(rest);
    r->count = i + 1;
  }
}

// The rounds of the long division for |a| > |b|: leaves the remainder's
// magnitude in r (non-negative) and, when q is not null, stores the quotient
// limbs q[0..count of a - count of b].
void divide_rounds(BigNum* q, BigNum* r, const BigNum* a, const BigNum* b) {
  const int n = b->count;
  if (n <= 3) {
    divide_rounds_in_word(q, r, a, b);
    return;
  }
  const int m = a->count - n;
  const uint32_t d = b->limbs[n - 1];

  if (n == 1) {
    bn_set_zero(r);
  } else {
    r->sign = 1;
    r->count = n - 1;
    std::memcpy(r->limbs, a->limbs + m + 1, sizeof(uint16_t) * size_t(n - 1));
  }

  for (int i = m; i >= 0; --i) {
    if (!bn_is_zero(r)) {
      std::memmove(r->limbs + 1, r->limbs, sizeof(uint16_t) * size_t(r->count));
      ++r->count;
    }
    r->limbs[0] = a->limbs[i];

    uint16_t digit = 0;
    if (!below(r, b)) {
      uint32_t high = r->count > n ? r->limbs[n] : 0;
      uint32_t E = (high << 16) | r->limbs[n - 1];
      uint32_t lo = E / (d + 1);
      // E + 1 reaches 2^32 when both limbs are 0xFFFF: form it in 64 bits.
      uint64_t hi = (uint64_t(E) + 1) / d;
      if (lo > 0xFFFF) lo = 0xFFFF;
      if (hi > 0xFFFF) hi = 0xFFFF;
      digit = bn_div_step(r, b, uint32_t(hi), lo);
    }
    if (q) q->limbs[i] = digit;
  }
}

}  // namespace

BigNum* bn_divmod(BigNum* q, BigNum* r, const BigNum* a, const BigNum* b) {
  assert(q != r && q != a && q != b && r != a && r != b &&
         "bn_divmod: q and r must be distinct records, neither an operand");
  if (bn_is_zero(b)) return q;

  const int order = bn_compare_abs(a, b);
  const int32_t quotientSign = a->sign == b->sign ? 1 : 0;
  if (order < 0) {
    bn_set_zero(q);
    bn_copy(r, a);
    return q;
  }
  if (order == 0) {
    bn_set_u16(q, 1);
    q->sign = quotientSign;
    bn_set_zero(r);
    return q;
  }

  q->count = a->count - b->count + 1;
  divide_rounds(q, r, a, b);
  q->sign = quotientSign;
  while (q->count > 1 && q->limbs[q->count - 1] == 0) --q->count;
  r->sign = bn_is_zero(r) ? 1 : a->sign;
  return q;
}

BigNum* bn_mod(BigNum* r, const BigNum* a, const BigNum* m) {
  assert(r != a && r != m && "bn_mod: r must not be an operand");
  if (bn_is_zero(m)) return r;

  const int order = bn_compare_abs(a, m);
  if (order < 0) {
    bn_copy(r, a);
    return r;
  }
  if (order == 0) {
    bn_set_zero(r);
    return r;
  }

  divide_rounds(nullptr, r, a, m);
  r->sign = bn_is_zero(r) ? 1 : a->sign;
  return r;
}
