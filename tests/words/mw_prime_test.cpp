// The search's primality decision: exact below the bound (every n below
// 10^6 against a sieve; the strong pseudoprimes to the first k prime bases;
// products that fool base 2; the bound itself), and beside GMP's test on
// large primes and composites.
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bignum/bn_random.h"
#include "tests/bignum/gmp_oracle.h"
#include "tests/words/mw_oracle.h"
#include "words/mw_prime.h"

namespace {

using zv_test::Expr;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::OracleRandom;
using zv_test::PowerOfTwo;
using zv_test::WordsOf;

// Up to a quarter of the bases of composites such as p(2p - 1) or
// Carmichael numbers can be strong liars: above the bound they get this many
// rounds, so that a wrong verdict has a chance below 4^-16 whatever the
// generator's state.
constexpr int kManyRounds = 16;

// The first count Carmichael numbers (6k + 1)(12k + 1)(18k + 1) from k on
// whose three factors are prime: about 130 bits from k = 2^40.
std::vector<Mpz> CarmichaelNumbers(unsigned long k, int count) {
  std::vector<Mpz> numbers;
  for (; int(numbers.size()) < count; ++k) {
    Mpz f1, f2, f3, n;
    mpz_set_ui(f1, 6 * k + 1);
    mpz_set_ui(f2, 12 * k + 1);
    mpz_set_ui(f3, 18 * k + 1);
    if (!mpz_probab_prime_p(f1, 20) || !mpz_probab_prime_p(f2, 20) || !mpz_probab_prime_p(f3, 20))
      continue;
    mpz_mul(n, f1, f2);
    mpz_mul(n, n, f3);
    numbers.push_back(n);
  }
  return numbers;
}

// The search's source: the calling thread's bn_rand16.
constexpr MwRandomSource kThreadRandom = {bn_rand16, nullptr};

// The verdict on v given in `words` words (zero words above the value).
int IsPrime(const Mpz& v, int words = MW_MAX_WORDS, int rounds = 4,
            MwRandomSource random = kThreadRandom) {
  const std::vector<uint64_t> w = WordsOf(v, words);
  return mw_is_prime(w.data(), words, rounds, random);
}

TEST(WordPrime, EveryNumberBelowAMillionAsTheSieveSays) {
  constexpr uint64_t kLimit = 1000000;
  std::vector<bool> composite(kLimit, false);
  composite[0] = composite[1] = true;
  for (uint64_t p = 2; p * p < kLimit; ++p) {
    if (composite[p]) continue;
    for (uint64_t q = p * p; q < kLimit; q += p) composite[q] = true;
  }
  int wrong = 0;
  for (uint64_t n = 0; n < kLimit && wrong < 10; ++n) {
    const int got = mw_is_prime(&n, 1, 4, kThreadRandom);
    if (got != (composite[n] ? 0 : 1)) {
      ADD_FAILURE() << n << ": " << got;
      ++wrong;
    }
  }
}

TEST(WordPrime, ZeroWordsAndZeroWordsAboveTheValue) {
  const uint64_t seven[MW_MAX_WORDS] = {7};
  EXPECT_EQ(mw_is_prime(seven, 0, 4, kThreadRandom), 0);  // the empty value is 0
  EXPECT_EQ(mw_is_prime(seven, 1, 4, kThreadRandom), 1);
  EXPECT_EQ(mw_is_prime(seven, MW_MAX_WORDS, 4, kThreadRandom), 1);
  const uint64_t nine[2] = {9, 0};
  EXPECT_EQ(mw_is_prime(nine, 2, 4, kThreadRandom), 0);
}

struct Case {
  const char* n;  // an expression for Expr
  int prime;
  const char* why;
};

// Below the bound the decision is exact and draws nothing, so each
// composite here must fail whatever the rounds.
TEST(WordPrime, ExactBelowTheBoundOnNumbersThatFoolFewerBases) {
  const Case cases[] = {
      // Strong pseudoprimes to every prime base up to 2, 3, 5, 7, 11, 13,
      // 17, 19 .. 23, 29 .. 37: they need the next base.
      {"2047", 0, "2"},
      {"1373653", 0, "2, 3"},
      {"25326001", 0, "2 .. 5"},
      {"3215031751", 0, "2 .. 7 (a Carmichael number)"},
      {"2152302898747", 0, "2 .. 11"},
      {"3474749660383", 0, "2 .. 13"},
      {"341550071728321", 0, "2 .. 17"},
      {"3825123056546413051", 0, "2 .. 23, below 2^64"},
      {"318665857834031151167461", 0, "2 .. 37, above 2^64"},
      // Base-2 strong pseudoprimes p(2p - 1) and p(4p - 3), below and above 2^64.
      {"2147484349*4294968697", 0, "p(2p-1)"},
      {"8589937621*17179875241", 0, "p(2p-1)"},
      {"2147483993*8589935969", 0, "p(4p-3)"},
      {"8589935821*34359743281", 0, "p(4p-3)"},
      {"42799", 0, "base-2 strong pseudoprime"},
      {"3*5*7*11*13*17*19*23*29*31*37*41*43", 0, "product of small primes"},
      {"561*1105", 0, "product of Carmichael numbers"},
      {"8911", 0, "Carmichael"},
      {"2^64-59", 1, "largest prime below 2^64"},
      {"2^64+13", 1, "smallest prime above 2^64"},
      {"2^61-1", 1, "Mersenne"},
      {"2^89-1", 1, "Mersenne, above 2^64"},
      {"3317044064679887385961981-168", 1, "the largest prime below the bound"},
      {"2^64-1", 0, "all ones"},
      {"2^64+1", 0, "274177 x 67280421310721"},
  };
  for (const Case& c : cases) {
    const Mpz n = Expr(c.n);
    ASSERT_EQ(mpz_probab_prime_p(n, 30) > 0, c.prime == 1) << "the case itself: " << c.n;
    for (int rounds : {1, 4, 6}) {
      EXPECT_EQ(IsPrime(n, MW_MAX_WORDS, rounds), c.prime) << c.n << " (" << c.why << ")";
    }
    EXPECT_EQ(IsPrime(n, 2), c.prime) << c.n << " in two words";
  }
}

// The smallest number that passes the strong tests to every base 2 .. 41 is
// the bound itself: from there the random bases decide.
TEST(WordPrime, TheBoundItselfNeedsTheRandomBases) {
  const Mpz bound("3317044064679887385961981");
  uint64_t words[2] = {MW_EXACT_BOUND_LOW, MW_EXACT_BOUND_HIGH};
  EXPECT_EQ(mpz_cmp(zv_test::MpzOfWords(words, 2), bound), 0);
  EXPECT_EQ(mw_is_prime(words, 2, kManyRounds, kThreadRandom), 0);  // 1287836182261 x 2575672364521
  // Numbers around it against GMP.
  for (long offset = -40; offset <= 40; ++offset) {
    Mpz n;
    if (offset < 0) {
      mpz_sub_ui(n, bound, unsigned(-offset));
    } else {
      mpz_add_ui(n, bound, unsigned(offset));
    }
    EXPECT_EQ(IsPrime(n, MW_MAX_WORDS, kManyRounds), mpz_probab_prime_p(n, 30) > 0 ? 1 : 0)
        << mpz_text(n);
  }
}

// Above the bound: GMP's primes pass every number of rounds; composites,
// including products that fool base 2 and Carmichael numbers of the form
// (6k + 1)(12k + 1)(18k + 1), fail.
TEST(WordPrime, AgreesWithGmpAboveTheBound) {
  OracleRandom random(701);
  Mpz start, p, q, n;
  for (int i = 0; i < 24; ++i) {
    const unsigned bits = i < 8 ? 1024 : 83 + unsigned(random.below(941));
    mpz_urandomb(start, random.state(), bits - 1);
    mpz_setbit(start, bits - 1);
    mpz_nextprime(p, start);
    if (mpz_sizeinbase(p, 2) > 1024) continue;
    for (int rounds = 1; rounds <= 6; ++rounds) {
      ASSERT_EQ(IsPrime(p, MW_MAX_WORDS, rounds), 1) << mpz_text(p) << ", " << rounds << " rounds";
    }
    mpz_add_ui(n, p, 2);  // an odd neighbour
    EXPECT_EQ(IsPrime(n), mpz_probab_prime_p(n, 30) > 0 ? 1 : 0) << mpz_text(n);
  }
  for (int i = 0; i < 16; ++i) {
    // p(2p - 1) and p(4p - 3) with a prime p of up to 500 bits.
    mpz_urandomb(start, random.state(), 60 + unsigned(random.below(440)));
    mpz_nextprime(p, start);
    mpz_mul_ui(q, p, i % 2 ? 2 : 4);
    mpz_sub_ui(q, q, i % 2 ? 1 : 3);
    mpz_mul(n, p, q);
    EXPECT_EQ(IsPrime(n, MW_MAX_WORDS, kManyRounds), 0) << mpz_text(n);
  }
  for (const Mpz& carmichael : CarmichaelNumbers(1ul << 40, 4)) {
    EXPECT_EQ(IsPrime(carmichael, 4, kManyRounds), 0)
        << "Carmichael number " << mpz_text(carmichael);
  }
  for (int i = 0; i < 200; ++i) {
    mpz_urandomb(n, random.state(), 1024);
    mpz_setbit(n, 0);
    mpz_setbit(n, 1023);
    EXPECT_EQ(IsPrime(n), mpz_probab_prime_p(n, 30) > 0 ? 1 : 0) << mpz_text(n);
  }
}

// A source whose every base is n - 1, a strong liar for every odd n
// ((n - 1)^d = -1 for odd d): the rounds then pass whatever n is, and only
// base 2 and the Lucas test stand between a composite and a prime verdict.
class LiarSource {
 public:
  LiarSource(const Mpz& n, int words) {
    Mpz nMinus1;
    mpz_sub_ui(nMinus1, n, 1);
    const std::vector<uint64_t> w = WordsOf(nMinus1, words);
    // A word is five draws, word = word 2^15 XOR draw from zero.
    for (uint64_t word : w) {
      for (int k = 4; k >= 0; --k) draws_.push_back(int((word >> (15 * k)) & 0x7fff));
    }
  }
  MwRandomSource source() { return {&LiarSource::Draw, this}; }

 private:
  static int Draw(void* data) {
    LiarSource* self = static_cast<LiarSource*>(data);
    const int draw = self->draws_[self->next_];
    self->next_ = (self->next_ + 1) % self->draws_.size();
    return draw;
  }
  std::vector<int> draws_;
  size_t next_ = 0;
};

bool PassesStrongBaseTwo(const Mpz& n) {
  Mpz nMinus1, d, x, two;
  mpz_sub_ui(nMinus1, n, 1);
  const unsigned long s = mpz_scan1(nMinus1, 0);
  mpz_tdiv_q_2exp(d, nMinus1, s);
  mpz_set_ui(two, 2);
  mpz_powm(x, two, d, n);
  bool passes = mpz_cmp_ui(x, 1) == 0 || mpz_cmp(x, nMinus1) == 0;
  for (unsigned long r = 1; r < s && !passes; ++r) {
    mpz_powm_ui(x, x, 2, n);
    passes = mpz_cmp(x, nMinus1) == 0;
  }
  return passes;
}

// Above the bound no composite is called prime even when every round's base
// lies: base-2 strong pseudoprimes of the forms p(2p - 1) and p(k(p - 1) + 1)
// (among them 4211448887329 x 8422897774657, whose bases the search's own
// generator drew as liars), the bound itself (it passes the bases 2 .. 41),
// larger numbers built to pass those bases, Carmichael numbers. Primes still pass with the same source.
TEST(WordPrime, NoCompositeAboveTheBoundWhenEveryRoundLies) {
  // p (53 (p - 1) + 1)(61 (p - 1) + 1) of 227 and 547 bits: built to pass
  // the strong test to every base 2 .. 41 (cli's SearchKernelTest says how).
  std::vector<Mpz> fooling = {Expr("4211448887329*8422897774657"),
                              Expr("3317044064679887385961981")};
  for (const char* p : {"3878700545342064256963",
                        "510543465263415018617019360517855836147933902643889003"}) {
    Mpz n(p), q, r;
    mpz_sub_ui(q, n, 1);
    mpz_mul_ui(r, q, 61);
    mpz_add_ui(r, r, 1);
    mpz_mul_ui(q, q, 53);
    mpz_add_ui(q, q, 1);
    mpz_mul(n, n, q);
    mpz_mul(n, n, r);
    fooling.push_back(n);
  }
  OracleRandom random(702);
  Mpz start, p, q, n;
  for (unsigned long k : {2ul, 2ul, 3ul, 4ul, 6ul}) {
    // p(k(p - 1) + 1) that passes base 2: about one prime p in a few.
    mpz_urandomb(start, random.state(), 44 + unsigned(random.below(120)));
    mpz_nextprime(p, start);
    for (int tries = 0; tries < 20000; ++tries, mpz_nextprime(p, p)) {
      mpz_sub_ui(q, p, 1);
      mpz_mul_ui(q, q, k);
      mpz_add_ui(q, q, 1);
      if (!mpz_probab_prime_p(q, 20)) continue;
      mpz_mul(n, p, q);
      if (PassesStrongBaseTwo(n)) break;
    }
    ASSERT_TRUE(PassesStrongBaseTwo(n)) << "no base-2 pseudoprime p(" << k << "(p-1)+1) found";
    fooling.push_back(n);
  }
  for (const Mpz& carmichael : CarmichaelNumbers(1ul << 41, 3)) fooling.push_back(carmichael);
  for (const Mpz& c : fooling) {
    ASSERT_EQ(mpz_probab_prime_p(c, 30), 0) << mpz_text(c);
    const int words = int((mpz_sizeinbase(c, 2) + 63) / 64);
    LiarSource liar(c, words);
    for (int rounds : {1, 4, 6}) {
      EXPECT_EQ(IsPrime(c, words, rounds, liar.source()), 0) << mpz_text(c) << ", " << rounds;
    }
  }
  for (const char* prime : {"2^89-1", "2^127-1", "2^521-1"}) {
    const Mpz c = Expr(prime);
    const int words = int((mpz_sizeinbase(c, 2) + 63) / 64);
    LiarSource liar(c, words);
    EXPECT_EQ(IsPrime(c, words, 4, liar.source()), 1) << prime;
  }
}

// Passes bn_rand16's draws on and counts them.
struct CountingSource {
  int draws = 0;
  static int Draw(void* data) {
    ++static_cast<CountingSource*>(data)->draws;
    return bn_rand16(nullptr);
  }
  MwRandomSource source() { return {&CountingSource::Draw, this}; }
};

// The random bases come from the source given, five draws per word of n for
// each, and only where they decide: not below the bound, not once base 2
// has failed.
TEST(WordPrime, DrawsTheRandomBasesFromTheSourceGiven) {
  Mpz prime1024;
  mpz_nextprime(prime1024, PowerOfTwo(1023));
  const struct {
    Mpz n;
    int words;  // of n
    int rounds;
    int prime;
    bool drawsBases;
  } cases[] = {
      {Expr("3317044064679887385961981-168"), 2, 4, 1, false},  // below the bound
      {Expr("2^127+1"), 2, 4, 0, false},                        // fails base 2
      {Expr("2^127-1"), 2, 4, 1, true},
      {prime1024, 16, 3, 1, true},
  };
  for (const auto& c : cases) {
    CountingSource counting;
    EXPECT_EQ(IsPrime(c.n, MW_MAX_WORDS, c.rounds, counting.source()), c.prime) << mpz_text(c.n);
    if (c.drawsBases) {
      // A draw outside [2, n - 1] is drawn again, whole.
      EXPECT_GE(counting.draws, c.rounds * 5 * c.words) << mpz_text(c.n);
      EXPECT_EQ(counting.draws % (5 * c.words), 0) << mpz_text(c.n);
    } else {
      EXPECT_EQ(counting.draws, 0) << mpz_text(c.n);
    }
  }
}

}  // namespace
