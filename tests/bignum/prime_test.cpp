// The Miller-Rabin test in both forms: worked values, the draws per base,
// primes from GMP and composites.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::Mpz;
using zv_test::mpz_text;

struct ContextRelease {
  void operator()(BigNumModContext* ctx) const { bn_free(ctx); }
};
using ContextPtr = std::unique_ptr<BigNumModContext, ContextRelease>;

// Runs fn on a new thread, whose generator state starts at 1, and hands its
// result back to the test thread.
template <typename Fn>
auto InFreshThread(Fn fn) -> decltype(fn()) {
  decltype(fn()) result{};
  std::thread worker([&] { result = fn(); });
  worker.join();
  return result;
}

// Value i of the documented bn_rand16 sequence of a fresh thread.
int ModelRand16At(int index) {
  uint32_t state = 1;
  int value = 0;
  for (int i = 0; i <= index; ++i) {
    state = state * 214013u + 2531011u;
    value = int((state >> 16) & 0x7FFFu);
    state = state * 214013u + 2531011u;
    value ^= int((state >> 16) & 0x7FFFu);
  }
  return value;
}

enum class Form { kPlain, kTable };

// One test of n in the given form; the table form builds and releases its
// context around the test, as the engine does.
int Verdict(Form form, const BigNum& n, int rounds) {
  if (form == Form::kPlain) return bn_is_probable_prime(&n, rounds);
  ContextPtr ctx(bn_mod_context_new(&n));
  if (ctx == nullptr) {
    ADD_FAILURE() << "no context";
    return -1;
  }
  return bn_is_probable_prime_ctx(&n, ctx.get(), rounds);
}

// The verdict of a test made first thing in a fresh thread, and the value
// that thread's generator yields next.
struct FreshVerdict {
  int result = -1;
  int nextDraw = -1;
};

FreshVerdict TestInFreshThread(Form form, const BigNum& n, int rounds) {
  return InFreshThread([&] {
    FreshVerdict v;
    v.result = Verdict(form, n, rounds);
    v.nextDraw = bn_rand16(nullptr);
    return v;
  });
}

// A well-known 1024-bit safe prime: 2^1024 - 2^960 - 1 + 2^64 x (floor(2^894 pi) + 129093).
Mpz Known1024BitPrime() {
  Mpz p;
  mpz_set_str(p,
              "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74"
              "020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F1437"
              "4FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
              "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF",
              16);
  return p;
}

class BothForms : public ::testing::TestWithParam<Form> {};

INSTANTIATE_TEST_SUITE_P(Forms, BothForms, ::testing::Values(Form::kPlain, Form::kTable),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return std::string(info.param == Form::kPlain ? "Plain" : "Table");
                         });

struct SmallCase {
  unsigned n;
  int expected;
};

TEST_P(BothForms, SmallValuesWhateverTheRounds) {
  // Odd composites are left out here: n - 1 is a liar base for every odd n,
  // so a small one passes a round now and then.
  const SmallCase cases[] = {
      {2, 1}, {3, 1}, {5, 1}, {7, 1}, {65521, 1}, {65537, 1},  // primes
      {1, 0}, {4, 0}, {6, 0}, {65536, 0},                       // not prime
  };
  for (const SmallCase& c : cases) {
    BigNum n;
    bn_set_u32(&n, c.n);
    for (int rounds : {-3, 0, 1, 4, 6}) {
      EXPECT_EQ(Verdict(GetParam(), n, rounds), c.expected)
          << c.n << " with " << rounds << " rounds";
    }
  }
}

// Zero has no table (its modulus would be 0), so only the plain form sees it.
TEST(ProbablePrime, ZeroIsNotPrime) {
  for (int rounds : {-3, 0, 1, 6}) EXPECT_EQ(bn_is_probable_prime(&BN_ZERO, rounds), 0);
}

// Every base of a prime costs count(n) + 1 calls of bn_rand16 unless the
// value drawn is zero, so the generator's position after the test shows how
// many bases were drawn; rounds of 0 or less draw as many as 4 rounds.
TEST_P(BothForms, RoundsOfZeroOrLessDrawLikeFour) {
  Mpz mersenne521;  // 2^521 - 1: 33 limbs
  mpz_ui_pow_ui(mersenne521, 2, 521);
  mpz_sub_ui(mersenne521, mersenne521, 1);
  for (const Mpz& prime :
       {Mpz("65537"), Mpz("340282366920938463463374607431768211297"), mersenne521}) {
    const BigNum n = prime.big();
    const FreshVerdict four = TestInFreshThread(GetParam(), n, 4);
    EXPECT_EQ(four.result, 1);
    EXPECT_EQ(four.nextDraw, ModelRand16At(4 * (n.count + 1))) << mpz_text(prime);
    for (int rounds : {0, -3}) {
      const FreshVerdict v = TestInFreshThread(GetParam(), n, rounds);
      EXPECT_EQ(v.result, 1);
      EXPECT_EQ(v.nextDraw, four.nextDraw) << rounds << " rounds, " << mpz_text(prime);
    }
    EXPECT_NE(TestInFreshThread(GetParam(), n, 5).nextDraw, four.nextDraw);
  }
}

// An even n above 2 fails at the end of its first round, after one base.
TEST_P(BothForms, EvenValueFailsAfterOneBase) {
  for (const char* even : {"4", "65536", "1267650600228229401496703205376"}) {
    const BigNum n = Mpz(even).big();
    const FreshVerdict v = TestInFreshThread(GetParam(), n, 6);
    EXPECT_EQ(v.result, 0) << even;
    EXPECT_EQ(v.nextDraw, ModelRand16At(n.count + 1)) << even;
  }
}

TEST_P(BothForms, CarmichaelNumbersAreCompositeFromAFreshThread) {
  for (unsigned carmichael : {561u, 1105u, 1729u}) {
    BigNum n;
    bn_set_u32(&n, carmichael);
    EXPECT_EQ(TestInFreshThread(GetParam(), n, 4).result, 0) << carmichael;
  }
}

// Base-2 strong pseudoprimes: a test that only ever tried base 2 would pass them.
TEST_P(BothForms, StrongPseudoprimesToBaseTwoAreComposite) {
  for (unsigned pseudoprime : {2047u, 3277u, 4033u, 4681u, 8321u}) {
    BigNum n;
    bn_set_u32(&n, pseudoprime);
    for (int rounds : {4, 6}) {
      EXPECT_EQ(TestInFreshThread(GetParam(), n, rounds).result, 0)
          << pseudoprime << " with " << rounds << " rounds";
    }
  }
}

TEST_P(BothForms, PrimesFromGmpAlwaysPass) {
  zv_test::OracleRandom random(501);
  Mpz start, prime;
  for (int i = 0; i < 24; ++i) {
    // One full-size prime; the rest of random sizes, kept small for speed.
    const int bits = i == 0 ? 1024 : 2 + int(random.below(i < 6 ? 511 : 127));
    mpz_urandomb(start, random.state(), unsigned(bits - 1));
    mpz_setbit(start, unsigned(bits - 1));
    mpz_nextprime(prime, start);
    const BigNum n = prime.big();
    for (int rounds = 1; rounds <= 6; ++rounds) {
      ASSERT_EQ(Verdict(GetParam(), n, rounds), 1)
          << mpz_text(prime) << " with " << rounds << " rounds";
    }
  }
}

TEST_P(BothForms, ProductsOfTwoPrimesAreComposite) {
  zv_test::OracleRandom random(502);
  Mpz p, q, product;
  for (int i = 0; i < 24; ++i) {
    // Factors of at least 32 bits leave too few strong liars to be met. One
    // product is full size, the others kept small for speed.
    const unsigned pBits = i == 0 ? 511 : 32 + unsigned(random.below(224));
    const unsigned qBits = i == 0 ? 512 : 32 + unsigned(random.below(224));
    mpz_urandomb(p, random.state(), pBits);
    mpz_urandomb(q, random.state(), qBits);
    mpz_nextprime(p, p);
    mpz_nextprime(q, q);
    mpz_mul(product, p, q);
    if (mpz_sizeinbase(product, 2) > 1024) continue;
    const int rounds = 1 + int(random.below(6));
    EXPECT_EQ(Verdict(GetParam(), product.big(), rounds), 0)
        << mpz_text(p) << " x " << mpz_text(q) << " with " << rounds << " rounds";
  }
}

TEST(ProbablePrimeCtx, Known1024BitPrimePassesSixRounds) {
  const Mpz prime = Known1024BitPrime();
  ASSERT_GT(mpz_probab_prime_p(prime, 30), 0) << "the constant itself";
  const BigNum n = prime.big();
  ASSERT_EQ(n.count, 64);
  ContextPtr ctx(bn_mod_context_new(&n));
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(bn_is_probable_prime_ctx(&n, ctx.get(), 6), 1);
}

}  // namespace
