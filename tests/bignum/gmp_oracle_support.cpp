// GMP oracle helpers shared by the bignum tests.
#include "tests/bignum/gmp_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zv_test {

// Converts between BigNum and GMP numbers, checks results, evaluates the tables' expressions and
// draws random operands. Expr parses text into an Mpz, and Big turns that into a BigNum on top of
// a dirty record. HasValue goes the other way: it checks the normal form, converts the record and
// compares it in GMP. The random generators take their seed from test_seed(), which is fixed at
// its first call.
void bn_to_mpz(mpz_t out, const BigNum* x) {
  // Limbs are least significant first, native-endian 16-bit words.
  mpz_import(out, size_t(x->count), -1, sizeof(uint16_t), 0, 0, x->limbs);
  if (x->sign == 0) mpz_neg(out, out);
}

void mpz_to_bn(BigNum* x, const mpz_t v) {
  size_t words = 0;
  // This must come before mpz_export, which writes as many limbs as v needs without knowing the
  // size of the array. A value that is too large records a test failure and leaves zero in x.
  if (mpz_sizeinbase(v, 2) > size_t(16 * BN_MAX_LIMBS)) {
    ADD_FAILURE() << "value beyond BN_MAX_LIMBS limbs: " << mpz_text(v);
    *x = BN_ZERO;
    return;
  }
  mpz_export(x->limbs, &words, -1, sizeof(uint16_t), 0, 0, v);
  // mpz_export writes no words for zero, while the normal form needs one zero limb.
  if (words == 0) {
    x->limbs[0] = 0;
    words = 1;
  }
  x->count = int32_t(words);
  // mpz_export ignores the sign, so it is taken from v here; zero counts as non-negative.
  x->sign = mpz_sgn(v) < 0 ? 0 : 1;
}

::testing::AssertionResult IsNormalForm(const BigNum& x) {
  // The count is checked first because the later checks use it as an index.
  if (x.count < 1 || x.count > BN_MAX_LIMBS)
    return ::testing::AssertionFailure() << "count " << x.count << " out of range";
  if (x.sign != 0 && x.sign != 1)
    return ::testing::AssertionFailure() << "sign word " << x.sign;
  if (x.count > 1 && x.limbs[x.count - 1] == 0)
    return ::testing::AssertionFailure() << "leading zero limb at count " << x.count;
  if (x.count == 1 && x.limbs[0] == 0 && x.sign != 1)
    return ::testing::AssertionFailure() << "negative zero";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasValue(const BigNum& x, const mpz_t v) {
  ::testing::AssertionResult normal = IsNormalForm(x);
  // The form must hold before the conversion, which reads count limbs from the record.
  if (!normal) return normal;
  Mpz got(x);
  if (mpz_cmp(got, v) != 0)
    return ::testing::AssertionFailure() << "value " << mpz_text(got) << ", expected " << mpz_text(v);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasValue(const BigNum& x, const char* expr) {
  return HasValue(x, Expr(expr));
}

std::string mpz_text(const mpz_t v) {
  char* text = mpz_get_str(nullptr, 10, v);
  std::string result(text);
  void (*release)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &release);
  // GMP allocated the text, so it goes back through GMP's own release function, which wants the
  // size with the terminating zero.
  release(text, std::strlen(text) + 1);
  return result;
}

BigNum DirtyRecord() {
  BigNum x;
  x.sign = 1;
  x.count = 1;
  // The pattern is non-zero in every limb and changes from one to the next: 0xA5C3, then 0xA4C2.
  for (int i = 0; i < BN_MAX_LIMBS; ++i) x.limbs[i] = uint16_t(0xA5C3u ^ (i * 0x0101u));
  // The record is a valid zero, and only the limbs above count stay dirty.
  x.limbs[0] = 0;
  return x;
}

namespace {

// number ['^' number]
void ParseFactor(const char*& p, mpz_t out) {
  const char* start = p;
  while (*p >= '0' && *p <= '9') ++p;
  std::string digits(start, p);
  mpz_set_str(out, digits.c_str(), 10);
  if (*p == '^') {
    ++p;
    // strtoul moves p past the exponent, so the caller goes on at the next operator.
    unsigned long exponent = std::strtoul(p, const_cast<char**>(&p), 10);
    mpz_pow_ui(out, out, exponent);
  }
}

// factor ('*' factor)*
void ParseTerm(const char*& p, mpz_t out) {
  ParseFactor(p, out);
  while (*p == '*') {
    ++p;
    Mpz factor;
    ParseFactor(p, factor);
    mpz_mul(out, out, factor);
  }
}

}  // namespace

Mpz Expr(const char* text) {
  Mpz result;
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  // The leading minus covers the first term only: "-2^2048+1" is -(2^2048) + 1. Later terms are
  // added or subtracted from left to right.
  ParseTerm(p, result);
  if (negative) mpz_neg(result, result);
  while (*p == '+' || *p == '-') {
    const char op = *p++;
    Mpz term;
    ParseTerm(p, term);
    if (op == '+')
      mpz_add(result, result, term);
    else
      mpz_sub(result, result, term);
  }
  // Anything left over, such as a space or a bracket, fails the test instead of cutting the
  // expression short.
  if (*p != '\0') ADD_FAILURE() << "bad test expression: " << text;
  return result;
}

BigNum Big(const char* text) { return Expr(text).big(); }

unsigned long test_seed() {
  // The static initializer runs once, so the environment is read and the seed printed only on the
  // first call.
  static const unsigned long seed = [] {
    unsigned long value = 20261222;
    if (const char* env = std::getenv("ZV_TEST_SEED")) value = std::strtoul(env, nullptr, 10);
    std::printf("bignum tests: random operands from ZV_TEST_SEED=%lu\n", value);
    return value;
  }();
  return seed;
}

OracleRandom::OracleRandom(unsigned long salt) {
  gmp_randinit_mt(state_);
  // The factor keeps neighbouring seeds apart for small salts: seed 1 with salt 301 gives 1000304,
  // seed 2 with salt 0 gives 2000006.
  gmp_randseed_ui(state_, test_seed() * 1000003ul + salt);
}

OracleRandom::~OracleRandom() { gmp_randclear(state_); }

unsigned long OracleRandom::below(unsigned long bound) {
  return gmp_urandomm_ui(state_, bound);
}

void OracleRandom::magnitude(mpz_t out, int maxBits) {
  unsigned long bits;
  switch (below(8)) {
    case 0:
      mpz_set_ui(out, below(4));  // 0 to 3
      return;
    case 1:
      bits = maxBits;  // full size
      break;
    case 2:
      bits = 1 + below(48);  // one to three limbs
      break;
    default:
      bits = 1 + below(maxBits);
      break;
  }
  // The draw of up to 48 bits can exceed a small maxBits, such as 16, so it is cut back here.
  if (bits > unsigned(maxBits)) bits = maxBits;
  if (below(2))
    mpz_rrandomb(out, state_, bits);
  else
    mpz_urandomb(out, state_, bits);
}

void OracleRandom::signed_value(mpz_t out, int maxBits) {
  magnitude(out, maxBits);
  // Negating zero leaves zero, so no negative zero arises.
  if (below(2)) mpz_neg(out, out);
}

}  // namespace zv_test
