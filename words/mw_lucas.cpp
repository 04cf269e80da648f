// The strong Lucas test by the ladder over the pairs (V_k, V_(k+1)) and the
// powers Q^k in Montgomery form:
//   V_2k = V_k^2 - 2 Q^k,  V_(2k+1) = V_k V_(k+1) - P Q^k  (P = 1),
// and U_d = 0 tested as 2 V_(d+1) = P V_d, which follows from
// D U_k = 2 V_(k+1) - P V_k when D is prime to n (its Jacobi symbol is -1).
#include "words/mw_lucas.h"

#include "words/mw_mont.h"
#include "words/mw_multiword.h"

namespace {

int Used(const uint64_t* n, int words) {
  while (words > 1 && n[words - 1] == 0) --words;
  return words;
}

// The Jacobi symbol (a/b) for odd b >= 1 and 0 <= a.
int JacobiWord(uint64_t a, uint64_t b) {
  int sign = 1;
  a %= b;
  while (a != 0) {
    while ((a & 1) == 0) {
      a >>= 1;
      if ((b & 7) == 3 || (b & 7) == 5) sign = -sign;
    }
    const uint64_t t = a;
    a = b;
    b = t;
    if ((a & 3) == 3 && (b & 3) == 3) sign = -sign;
    a %= b;
  }
  return b == 1 ? sign : 0;
}

// The residues mod 64, 63, 65 and 11 that squares leave: a non-square
// passes all four in about one case of 120, and only then is the root
// computed.
bool MayBeSquare(const uint64_t* n, int words) {
  const auto isResidue = [](uint64_t r, uint64_t m) {
    for (uint64_t x = 0; x < m; ++x) {
      if (x * x % m == r) return true;
    }
    return false;
  };
  if (!isResidue(n[0] & 63, 64)) return false;
  const uint64_t mod = mw_mod_word(n, words, 63ull * 65 * 11);
  return isResidue(mod % 63, 63) && isResidue(mod % 65, 65) && isResidue(mod % 11, 11);
}

// r = a - b mod m for a, b below m (n words).
void SubMod(uint64_t* r, const uint64_t* a, const uint64_t* b, const uint64_t* m, int n) {
  if (mw_sub(r, a, b, n)) mw_add(r, r, m, n);
}

// r = a + b mod m for a, b below m (n words).
void AddMod(uint64_t* r, const uint64_t* a, const uint64_t* b, const uint64_t* m, int n) {
  const uint64_t carry = mw_add(r, a, b, n);
  if (carry || mw_compare(r, m, n) >= 0) mw_sub(r, r, m, n);
}

// x = 0 mod m, for x below m.
bool IsZero(const uint64_t* x, int n) {
  uint64_t any = 0;
  for (int i = 0; i < n; ++i) any |= x[i];
  return any == 0;
}

}  // namespace

int mw_jacobi_small(int64_t a, const uint64_t* n, int words) {
  words = Used(n, words);
  const uint64_t magnitude = a < 0 ? 0 - uint64_t(a) : uint64_t(a);
  int sign = 1;
  // (-1/n) = -1 for n = 3 mod 4.
  if (a < 0 && (n[0] & 3) == 3) sign = -sign;
  // Reciprocity for odd magnitude and n: (a/n) = (n/a), negated when both
  // are 3 mod 4.
  if ((magnitude & 3) == 3 && (n[0] & 3) == 3) sign = -sign;
  if (magnitude == 1) return sign;
  return sign * JacobiWord(mw_mod_word(n, words, magnitude), magnitude);
}

int mw_is_square(const uint64_t* n, int words) {
  words = Used(n, words);
  if (!MayBeSquare(n, words)) return 0;
  // The root bit by bit: x the remainder, root the root so far (scaled by
  // the place of the next bit), bit the next power of four.
  uint64_t x[MW_MAX_WORDS], root[MW_MAX_WORDS] = {}, bit[MW_MAX_WORDS] = {}, t[MW_MAX_WORDS];
  for (int i = 0; i < words; ++i) x[i] = n[i];
  int top = 64 * words - 1;
  while (top > 0 && ((n[top / 64] >> (top % 64)) & 1) == 0) --top;
  top &= ~1;
  bit[top / 64] = uint64_t(1) << (top % 64);
  for (;;) {
    mw_add(t, root, bit, words);  // no carry: root + bit <= 2 sqrt(n) + n
    const bool fits = mw_compare(x, t, words) >= 0;
    if (fits) mw_sub(x, x, t, words);
    mw_shift_right(root, root, 1, words);
    if (fits) mw_add(root, root, bit, words);
    if (top < 2) break;
    top -= 2;
    for (int i = 0; i < words; ++i) bit[i] = 0;
    bit[top / 64] = uint64_t(1) << (top % 64);
  }
  return IsZero(x, words) ? 1 : 0;
}

int mw_selfridge_q(const uint64_t* n, int words, int64_t* q) {
  words = Used(n, words);
  *q = 0;
  if (mw_is_square(n, words)) return 0;
  for (int64_t d = 5;; d = d > 0 ? -(d + 2) : -d + 2) {
    const int j = mw_jacobi_small(d, n, words);
    if (j == -1) {
      *q = (1 - d) / 4;
      return 1;
    }
    if (j == 0) {
      const uint64_t magnitude = d < 0 ? uint64_t(-d) : uint64_t(d);
      // n divides D only when n is D's size: every smaller odd number
      // (3 through 9) was prime to it, so n is prime.
      return words == 1 && n[0] == magnitude ? 1 : 0;
    }
  }
}

int mw_strong_lucas(const uint64_t* n, int words) {
  words = Used(n, words);
  int64_t qSmall = 0;
  if (!mw_selfridge_q(n, words, &qSmall)) return 0;
  if (qSmall == 0) return 1;  // n is one of the Ds
  MwMont ctx;
  mw_mont_init(&ctx, n, words);
  const int w = ctx.words;
  const uint64_t* m = ctx.m;

  // n + 1 = d 2^s; the carry out of the top (n = 2^(64w) - 1) leaves d = 1.
  uint64_t d[MW_MAX_WORDS + 1] = {};
  for (int i = 0; i < w; ++i) d[i] = m[i];
  d[w] = mw_add_word(d, d, 1, w);
  int s = 0;
  while (((d[s / 64] >> (s % 64)) & 1) == 0) ++s;
  mw_shift_right(d, d, s, w + 1);
  int dBits = 64 * (w + 1);
  while (dBits > 0 && ((d[(dBits - 1) / 64] >> ((dBits - 1) % 64)) & 1) == 0) --dBits;

  // Q and the state k = 0: V_0 = 2, V_1 = P = 1, Q^0 = 1, in Montgomery
  // form. Leading zero bits keep it (V_0^2 - 2 = 2, V_0 V_1 - 1 = 1).
  const uint64_t zero[MW_MAX_WORDS] = {};
  uint64_t qForm[MW_MAX_WORDS];
  {
    uint64_t plain[MW_MAX_WORDS] = {};
    plain[0] = uint64_t(qSmall < 0 ? -qSmall : qSmall);
    mw_mont_to(&ctx, qForm, plain);
    if (qSmall < 0) SubMod(qForm, zero, qForm, m, w);
  }
  uint64_t vk[MW_MAX_WORDS], vk1[MW_MAX_WORDS], qk[MW_MAX_WORDS], t[MW_MAX_WORDS];
  for (int i = 0; i < w; ++i) {
    vk1[i] = ctx.one[i];
    qk[i] = ctx.one[i];
  }
  AddMod(vk, ctx.one, ctx.one, m, w);

  for (int p = dBits - 1; p >= 0; --p) {
    // t = V_(2k+1) = V_k V_(k+1) - P Q^k.
    mw_mont_mul(&ctx, t, vk, vk1);
    SubMod(t, t, qk, m, w);
    if ((d[p / 64] >> (p % 64)) & 1) {
      // To 2k + 1: V_(2k+2) = V_(k+1)^2 - 2 Q^(k+1), Q^(2k+1) = Q^k Q^(k+1).
      uint64_t qNext[MW_MAX_WORDS];
      mw_mont_mul(&ctx, qNext, qk, qForm);
      mw_mont_sqr(&ctx, vk1, vk1);
      SubMod(vk1, vk1, qNext, m, w);
      SubMod(vk1, vk1, qNext, m, w);
      mw_mont_mul(&ctx, qk, qk, qNext);
      for (int i = 0; i < w; ++i) vk[i] = t[i];
    } else {
      // To 2k: V_2k = V_k^2 - 2 Q^k, Q^2k.
      mw_mont_sqr(&ctx, vk, vk);
      SubMod(vk, vk, qk, m, w);
      SubMod(vk, vk, qk, m, w);
      mw_mont_sqr(&ctx, qk, qk);
      for (int i = 0; i < w; ++i) vk1[i] = t[i];
    }
  }

  // U_d = 0: 2 V_(d+1) - V_d = 0.
  AddMod(t, vk1, vk1, m, w);
  SubMod(t, t, vk, m, w);
  if (IsZero(t, w) || IsZero(vk, w)) return 1;
  for (int r = 1; r < s; ++r) {
    mw_mont_sqr(&ctx, vk, vk);
    SubMod(vk, vk, qk, m, w);
    SubMod(vk, vk, qk, m, w);
    if (IsZero(vk, w)) return 1;
    mw_mont_sqr(&ctx, qk, qk);
  }
  return 0;
}
