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
#include <utility>

#include "bignum/bn_limbs.h"

namespace {

// The partial remainder of the general rounds, kept in place: its limb j
// stands for limb base + j of the dividend, so bringing down the next limb
// a[i] is base = i and one more limb, with nothing moved. Two buffers take
// turns: a quotient-limb step writes r - t into the spare one and, when that
// is not negative, the two swap roles.
struct Remainder {
  uint16_t* limbs;  // limbs of the current value: buffer + base
  int count;
};

struct RemainderBuffers {
  uint16_t first[BN_MAX_LIMBS + 1];
  uint16_t second[BN_MAX_LIMBS + 1];
  uint16_t* current = first;
  uint16_t* spare = second;
};

bool below(const Remainder& r, const BigNum* b) {
  return bn_limbs_compare(r.limbs, r.count, b->limbs, b->count) < 0;
}

// out = r - b x m in one pass, b x m formed two limbs at a time (a pair of
// limb products plus the carry stays below 2^48) and subtracted as it is
// formed. Returns the count of out (normalised), or -1 when r < b x m,
// which is the comparison of the step. r MUST have at least count(b)
// limbs. out and r MUST NOT overlap.
int subtract_multiple(uint16_t* out, const Remainder& r, const BigNum* b, uint32_t m) {
  const int n = b->count;
  const uint16_t* x = r.limbs;
  const uint16_t* y = b->limbs;
  uint64_t product = 0;  // carry of the multiple: below 2^16
  uint64_t carry = 1;    // borrow as a carry that starts at 1
  int i = 0;
  for (; i + 1 < n; i += 2) {
    product += uint64_t(uint32_t(y[i]) * m) + (uint64_t(uint32_t(y[i + 1]) * m) << 16);
    uint64_t t = carry + bn_limbs_pair(x + i) + 0xFFFFFFFFu - (product & 0xFFFFFFFFu);
    bn_limbs_put_pair(out + i, t);
    carry = t >> 32;
    product >>= 32;
  }
  for (; i < n; ++i) {
    product += uint64_t(uint32_t(y[i]) * m);
    uint64_t t = carry + uint64_t(x[i]) + 0xFFFFu - (product & 0xFFFFu);
    out[i] = uint16_t(t);
    carry = t >> 16;
    product >>= 16;
  }
  // The multiple's top limb (product) meets r's limb n, if r has one.
  if (r.count == n) return product == 0 && carry ? bn_limbs_normalised_count(out, n) : -1;
  for (; i < r.count; ++i) {
    uint64_t t = carry + uint64_t(x[i]) + 0xFFFFu - product;
    out[i] = uint16_t(t);
    carry = t >> 16;
    product = 0;
  }
  return carry ? bn_limbs_normalised_count(out, r.count) : -1;
}

// Tries r = r - b x m: true, with r replaced, when b x m <= r.
bool take_multiple(Remainder* r, RemainderBuffers* buffers, int base, const BigNum* b,
                   uint32_t m) {
  uint16_t* out = buffers->spare + base;
  int count = subtract_multiple(out, *r, b, m);
  if (count < 0) return false;
  std::swap(buffers->current, buffers->spare);
  r->limbs = out;
  r->count = count;
  return true;
}

// One quotient limb: on entry b <= r < 65536 b (magnitudes) and
// lo <= floor(r / b) <= hi <= 65535. Returns floor(r / b) and leaves r
// reduced below b. Each step of the bisection tries the multiple
// b x mid: when r < b x mid, hi = mid; otherwise r = r - b x mid, mid is
// collected and the rest of the quotient limb lies in 1 .. hi - mid + 1.
uint16_t bn_div_step(Remainder* r, RemainderBuffers* buffers, int base, const BigNum* b,
                     uint32_t hi, uint32_t lo) {
  if (hi == lo) {
    bool taken = take_multiple(r, buffers, base, b, hi);
    assert(taken && "bn_div_step: the quotient limb is below its lower bound");
    (void)taken;
    return uint16_t(hi);
  }
  uint32_t s = 0;
  for (;;) {
    uint32_t mid = (hi + lo) / 2;
    if (!take_multiple(r, buffers, base, b, mid)) {
      hi = mid;
      continue;
    }
    s += mid;
    hi = hi - mid + 1;
    lo = 1;
    if (below(*r, b)) return uint16_t(s);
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

  // r starts as a's top n - 1 limbs, which stand for a[m+1 .. m+n-1].
  RemainderBuffers buffers;
  uint16_t* top = buffers.current + m + 1;
  std::memcpy(top, a->limbs + m + 1, sizeof(uint16_t) * size_t(n - 1));
  Remainder rest{top, bn_limbs_normalised_count(top, n - 1)};

  for (int i = m; i >= 0; --i) {
    // Bring down a[i]: r x 65536 + a[i]. A zero r (one zero limb) becomes
    // just a[i].
    const bool zero = rest.count == 1 && rest.limbs[0] == 0;
    rest.limbs = buffers.current + i;
    rest.limbs[0] = a->limbs[i];
    if (!zero) ++rest.count;

    uint16_t digit = 0;
    if (!below(rest, b)) {
      uint32_t high = rest.count > n ? rest.limbs[n] : 0;
      uint32_t E = (high << 16) | rest.limbs[n - 1];
      uint32_t lo = E / (d + 1);
      // E + 1 reaches 2^32 when both limbs are 0xFFFF: form it in 64 bits.
      uint64_t hi = (uint64_t(E) + 1) / d;
      if (lo > 0xFFFF) lo = 0xFFFF;
      if (hi > 0xFFFF) hi = 0xFFFF;
      digit = bn_div_step(&rest, &buffers, i, b, uint32_t(hi), lo);
    }
    if (q) q->limbs[i] = digit;
  }
  r->sign = 1;
  r->count = rest.count;
  std::memcpy(r->limbs, rest.limbs, sizeof(uint16_t) * size_t(rest.count));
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
