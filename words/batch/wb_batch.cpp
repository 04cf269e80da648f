// The batch functions: the scalar work of a lane (digits in and out, the
// modulus's constants, n - 1 = d 2^s), and the back end's kernels for the
// rest.
#include "words/batch/wb_batch.h"

#include "words/batch/wb_kernels.h"
#include "words/mw_multiword.h"

namespace {

constexpr uint64_t kDigitMask = (uint64_t(1) << WB_DIGIT_BITS) - 1;

// The input of lane l: the padding lanes repeat lane 0.
const uint64_t* LaneInput(const uint64_t* const* inputs, int count, int lane) {
  return inputs[lane < count ? lane : 0];
}

// The inverse of a mod q for 0 < a < q < 2^32, a prime to q.
uint64_t InverseSmall(uint64_t a, uint64_t q) {
  int64_t r0 = int64_t(q), r1 = int64_t(a), t0 = 0, t1 = 1;
  while (r1 != 0) {
    const int64_t quotient = r0 / r1;
    const int64_t r2 = r0 - quotient * r1;
    const int64_t t2 = t0 - quotient * t1;
    r0 = r1;
    r1 = r2;
    t0 = t1;
    t1 = t2;
  }
  return uint64_t(t0 < 0 ? t0 + int64_t(q) : t0);
}

// inverse = 1/q mod m for 0 < q < 2^32 prime to odd m (`words` words, q
// below m): (1 + k m) / q with k = -1/m mod q, below m.
void InverseOfSmall(uint64_t* inverse, const uint64_t* m, int words, uint64_t q) {
  if (q == 1) {
    inverse[0] = 1;
    for (int i = 1; i < words; ++i) inverse[i] = 0;
    return;
  }
  const uint64_t k = (q - InverseSmall(mw_mod_word(m, words, q), q)) % q;
  uint64_t product[WB_MAX_WORDS + 1];
  unsigned __int128 carry = 1;
  for (int i = 0; i < words; ++i) {
    carry += static_cast<unsigned __int128>(m[i]) * k;
    product[i] = uint64_t(carry);
    carry >>= 64;
  }
  product[words] = uint64_t(carry);
  unsigned __int128 rest = 0;
  for (int i = words; i >= 0; --i) {
    rest = (rest << 64) | product[i];
    product[i] = uint64_t(rest / q);
    rest %= q;
  }
  for (int i = 0; i < words; ++i) inverse[i] = product[i];
}

// r = v mod m for a small v of either sign, |v| below m.
void SmallResidue(uint64_t* r, int64_t v, const uint64_t* m, int words) {
  uint64_t magnitude[WB_MAX_WORDS] = {uint64_t(v < 0 ? -v : v)};
  if (v < 0) {
    mw_sub(r, m, magnitude, words);
  } else {
    for (int i = 0; i < words; ++i) r[i] = magnitude[i];
  }
}

// The lanes in use.
unsigned LiveLanes(const WbContext* ctx) { return (1u << ctx->count) - 1; }

// Lane `lane` of the digit rows x = the value of w (`words` words).
void ScatterDigits(WbNumbers* x, int lane, const uint64_t* w, int words, int digits) {
  for (int j = 0; j < digits; ++j) {
    const int bit = WB_DIGIT_BITS * j;
    const int word = bit / 64;
    const int offset = bit % 64;
    uint64_t digit = word < words ? w[word] >> offset : 0;
    if (offset > 64 - WB_DIGIT_BITS && word + 1 < words) digit |= w[word + 1] << (64 - offset);
    x->digit[j][lane] = digit & kDigitMask;
  }
}

// w (`words` words) = lane `lane` of the digit rows x, whose value MUST fit.
void GatherDigits(uint64_t* w, int words, const WbNumbers* x, int lane, int digits) {
  for (int i = 0; i < words; ++i) w[i] = 0;
  for (int j = 0; j < digits; ++j) {
    const uint64_t digit = x->digit[j][lane];
    const int bit = WB_DIGIT_BITS * j;
    const int word = bit / 64;
    const int offset = bit % 64;
    if (word < words) w[word] |= digit << offset;
    if (offset > 64 - WB_DIGIT_BITS && word + 1 < words) w[word + 1] |= digit >> (64 - offset);
  }
}

bool SameLane(const WbNumbers* a, const WbNumbers* b, int lane, int digits) {
  for (int j = 0; j < digits; ++j) {
    if (a->digit[j][lane] != b->digit[j][lane]) return false;
  }
  return true;
}

// x = 2x mod m for x < m, n words.
void DoubleMod(uint64_t* x, const uint64_t* m, int n) {
  uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t top = x[i] >> 63;
    x[i] = (x[i] << 1) | carry;
    carry = top;
  }
  if (carry == 0) {
    for (int i = n - 1; i >= 0; --i) {
      if (x[i] != m[i]) {
        if (x[i] < m[i]) return;
        break;
      }
    }
  }
  mw_sub(x, x, m, n);  // the carry out of the top cancels the borrow
}

int BitLength(const uint64_t* w, int n) {
  while (n > 0 && w[n - 1] == 0) --n;
  if (n == 0) return 0;
  return 64 * n - __builtin_clzll(w[n - 1]);
}

// -m0^-1 mod 2^52 for odd m0: Newton's iteration doubles the correct low
// bits each step, from 3 (m0 m0 = 1 mod 8) to 96.
uint64_t NegativeInverse(uint64_t m0) {
  uint64_t x = m0;
  for (int i = 0; i < 5; ++i) x *= 2 - m0 * x;
  return (0 - x) & kDigitMask;
}

// The constants of lane `lane` from its modulus m (`words` words).
void InitLane(WbContext* ctx, int lane, const uint64_t* m, int words) {
  const int digits = ctx->digits;
  const int n = (BitLength(m, words) + 63) / 64;
  ScatterDigits(&ctx->m, lane, m, n, digits);
  ctx->k0[lane] = NegativeInverse(m[0]);

  // R mod m: from 2^(bits - 1), below m, double up to R = 2^(52N).
  uint64_t one[WB_MAX_WORDS] = {};
  const int bits = BitLength(m, n);
  one[(bits - 1) / 64] = uint64_t(1) << ((bits - 1) % 64);
  for (int i = bits - 1; i < WB_DIGIT_BITS * digits; ++i) DoubleMod(one, m, n);
  ScatterDigits(&ctx->oneForms[0], lane, one, n, digits);
  uint64_t minusOne[WB_MAX_WORDS] = {};
  mw_sub(minusOne, m, one, n);  // R mod m is not 0 for odd m > 1
  ScatterDigits(&ctx->minusOneForms[0], lane, minusOne, n, digits);

  // m - 1 = d 2^s: m - 1 only clears bit 0 of odd m.
  uint64_t d[WB_MAX_WORDS] = {};
  for (int i = 0; i < n; ++i) d[i] = m[i];
  d[0] -= 1;
  int s = 0;
  while (((d[s / 64] >> (s % 64)) & 1) == 0) ++s;
  const int wordShift = s / 64;
  const int bitShift = s % 64;
  for (int i = 0; i < WB_MAX_WORDS; ++i) {
    const uint64_t low = i + wordShift < n ? d[i + wordShift] : 0;
    const uint64_t high = i + wordShift + 1 < n ? d[i + wordShift + 1] : 0;
    ctx->d.word[i][lane] = bitShift ? (low >> bitShift) | (high << (64 - bitShift)) : low;
  }
  ctx->s[lane] = uint64_t(s);
  const int dBits = bits - s;
  if (dBits > ctx->dBits) ctx->dBits = dBits;
}

// e = the exponents, masked above ebits; the padding lanes repeat lane 0.
void SliceExponents(WbExponents* e, const uint64_t* const* exponents, int count, int ebits) {
  const int words = (ebits + 63) / 64;
  for (int lane = 0; lane < WB_LANES; ++lane) {
    const uint64_t* w = LaneInput(exponents, count, lane);
    for (int i = 0; i < WB_MAX_WORDS; ++i) {
      uint64_t word = i < words ? w[i] : 0;
      if (i == words - 1 && ebits % 64) word &= (uint64_t(1) << (ebits % 64)) - 1;
      e->word[i][lane] = word;
    }
  }
}

// 1 in every lane: multiplied by it, the Montgomery product leaves the
// plain residue.
constexpr WbNumbers MakeUnit() {
  WbNumbers unit{};
  for (int l = 0; l < WB_LANES; ++l) unit.digit[0][l] = 1;
  return unit;
}
constexpr WbNumbers kUnit = MakeUnit();

}  // namespace

int wb_digits_for_words(int words) {
  const int quarters = (words + 3) / 4;  // 256-bit steps
  return 5 * quarters;
}

void wb_init(WbContext* ctx, const uint64_t* const* moduli, int count, int words,
             WbBackEnd backEnd) {
  wb_init_base2(ctx, moduli, count, words, backEnd);
  // R^2 mod m = 2^(52N) in Montgomery form.
  WbExponents e{};
  const uint64_t rBits = uint64_t(WB_DIGIT_BITS * ctx->digits);
  for (int l = 0; l < WB_LANES; ++l) e.word[0][l] = rBits;
  ctx->kernels->pow2(ctx->r2.digit[0], e.word[0], BitLength(&rBits, 1), ctx);
}

void wb_init_base2(WbContext* ctx, const uint64_t* const* moduli, int count, int words,
                   WbBackEnd backEnd) {
  ctx->digits = wb_digits_for_words(words);
  ctx->words = words;
  ctx->count = count;
  ctx->dBits = 0;
  ctx->kernels = wb_kernels(backEnd, ctx->digits);
  for (int lane = 0; lane < WB_LANES; ++lane) {
    InitLane(ctx, lane, LaneInput(moduli, count, lane), words);
  }
  const WbKernels* k = ctx->kernels;
  ctx->one = ctx->oneForms[0];
  for (int i = 1; i < 4; ++i) {
    k->add(ctx->oneForms[i].digit[0], ctx->oneForms[i - 1].digit[0], ctx->m.digit[0]);
    k->add(ctx->minusOneForms[i].digit[0], ctx->minusOneForms[i - 1].digit[0], ctx->m.digit[0]);
  }
}

void wb_to_mont(const WbContext* ctx, WbNumbers* r, const uint64_t* const* values) {
  WbNumbers plain;
  for (int lane = 0; lane < WB_LANES; ++lane) {
    ScatterDigits(&plain, lane, LaneInput(values, ctx->count, lane), ctx->words, ctx->digits);
  }
  ctx->kernels->mul(r->digit[0], plain.digit[0], ctx->r2.digit[0], ctx);
}

void wb_from_mont(const WbContext* ctx, uint64_t* const* values, const WbNumbers* x) {
  // x / R is at most m (x below 4m, and 4m / R < 1): m stands for 0.
  WbNumbers plain;
  ctx->kernels->mul(plain.digit[0], x->digit[0], kUnit.digit[0], ctx);
  for (int lane = 0; lane < ctx->count; ++lane) {
    if (SameLane(&plain, &ctx->m, lane, ctx->digits)) {
      for (int i = 0; i < ctx->words; ++i) values[lane][i] = 0;
    } else {
      GatherDigits(values[lane], ctx->words, &plain, lane, ctx->digits);
    }
  }
}

void wb_mul(const WbContext* ctx, WbNumbers* r, const WbNumbers* a, const WbNumbers* b) {
  ctx->kernels->mul(r->digit[0], a->digit[0], b->digit[0], ctx);
}

void wb_sqr(const WbContext* ctx, WbNumbers* r, const WbNumbers* a) {
  ctx->kernels->sqr(r->digit[0], a->digit[0], 0, ctx);
}

void wb_pow(const WbContext* ctx, WbNumbers* r, const WbNumbers* base,
            const uint64_t* const* exponents, int ebits, WbWorkspace* work) {
  WbExponents e;
  SliceExponents(&e, exponents, ctx->count, ebits);
  ctx->kernels->pow(r->digit[0], base->digit[0], e.word[0], ebits, ctx, work->table);
}

void wb_pow2(const WbContext* ctx, WbNumbers* r, const uint64_t* const* exponents, int ebits) {
  WbExponents e;
  SliceExponents(&e, exponents, ctx->count, ebits);
  ctx->kernels->pow2(r->digit[0], e.word[0], ebits, ctx);
}

unsigned wb_strong_test_base2(const WbContext* ctx) {
  WbNumbers x;
  ctx->kernels->pow2(x.digit[0], ctx->d.word[0], ctx->dBits, ctx);
  return ctx->kernels->strongFinish(x.digit[0], ctx) & LiveLanes(ctx);
}

unsigned wb_strong_lucas_test(const WbContext* ctx, const int64_t* q) {
  const int words = ctx->words;
  WbExponents e{};
  uint64_t s[WB_LANES];
  int ebits = 0;
  // Per lane 1/Q, Q and D = 1 - 4Q mod m, for the batches with another Q
  // than -1; `units` the lanes where Q is prime to m.
  uint64_t plain[3][WB_LANES][WB_MAX_WORDS];
  const uint64_t* values[3][WB_LANES];
  unsigned units = 0;
  for (int lane = 0; lane < WB_LANES; ++lane) {
    uint64_t m[WB_MAX_WORDS + 1] = {};
    GatherDigits(m, words, &ctx->m, lane, ctx->digits);
    // |Q| and |D| are far below m.
    const int64_t qLane = q[lane < ctx->count ? lane : 0];
    const uint64_t magnitude = uint64_t(qLane < 0 ? -qLane : qLane);
    const uint64_t rest = mw_mod_word(m, words, magnitude);
    if (magnitude == 1 || (rest != 0 && InverseSmall(rest, magnitude) * rest % magnitude == 1)) {
      units |= 1u << lane;
      InverseOfSmall(plain[0][lane], m, words, magnitude);
      if (qLane < 0) mw_sub(plain[0][lane], m, plain[0][lane], words);
    } else {
      for (int i = 0; i < words; ++i) plain[0][lane][i] = 0;
    }
    SmallResidue(plain[1][lane], qLane, m, words);
    SmallResidue(plain[2][lane], 1 - 4 * qLane, m, words);
    for (int k = 0; k < 3; ++k) values[k][lane] = plain[k][lane];
    // m + 1 = d 2^s; the carry out of the top leaves d = 1.
    uint64_t d[WB_MAX_WORDS + 1] = {};
    d[words] = mw_add_word(d, m, 1, words);
    int zeros = 0;
    while (((d[zeros / 64] >> (zeros % 64)) & 1) == 0) ++zeros;
    mw_shift_right(d, d, zeros, words + 1);
    for (int i = 0; i < words; ++i) e.word[i][lane] = d[i];
    s[lane] = uint64_t(zeros);
    const int bits = BitLength(d, words);
    if (bits > ebits) ebits = bits;
  }
  // Q = -1 in every lane (D = 5) needs no inverse.
  bool minusOne = true;
  for (int lane = 0; lane < ctx->count; ++lane) minusOne = minusOne && q[lane] == -1;
  if (minusOne) return ctx->kernels->lucas(nullptr, e.word[0], ebits, s, ctx) & LiveLanes(ctx);
  // P' = 1/Q - 2, then Q and D. Selfridge's Q is prime to m (a prime p
  // dividing Q and m is below |D|, so D = +-p, or 9 for p = 3, came first
  // with the symbol 0); should another Q share a factor with m, that lane
  // fails, as by the definition (mod that factor U_k = V_k = 1 for k >= 1),
  // and runs with P' = -2 meanwhile.
  WbNumbers forms[3];
  for (int k = 0; k < 3; ++k) wb_to_mont(ctx, &forms[k], values[k]);
  ctx->kernels->sub(forms[0].digit[0], forms[0].digit[0], ctx->one.digit[0], 1, ctx);
  return ctx->kernels->lucas(forms[0].digit[0], e.word[0], ebits, s, ctx) & LiveLanes(ctx) & units;
}

void wb_strong_test_base2_pair(const WbContext* ctx0, const WbContext* ctx1, unsigned* pass) {
  if (ctx0->kernels != ctx1->kernels || !ctx0->kernels->pow2Pair) {
    pass[0] = wb_strong_test_base2(ctx0);
    pass[1] = wb_strong_test_base2(ctx1);
    return;
  }
  WbNumbers x0, x1;
  const int ebits = ctx0->dBits > ctx1->dBits ? ctx0->dBits : ctx1->dBits;
  ctx0->kernels->pow2Pair(x0.digit[0], ctx0->d.word[0], ctx0, x1.digit[0], ctx1->d.word[0], ctx1,
                          ebits);
  pass[0] = ctx0->kernels->strongFinish(x0.digit[0], ctx0) & LiveLanes(ctx0);
  pass[1] = ctx1->kernels->strongFinish(x1.digit[0], ctx1) & LiveLanes(ctx1);
}

unsigned wb_strong_test(const WbContext* ctx, const uint64_t* const* bases, WbWorkspace* work) {
  WbNumbers x;
  wb_to_mont(ctx, &x, bases);
  ctx->kernels->pow(x.digit[0], x.digit[0], ctx->d.word[0], ctx->dBits, ctx, work->table);
  return ctx->kernels->strongFinish(x.digit[0], ctx) & LiveLanes(ctx);
}
