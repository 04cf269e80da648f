// The batch strong tests against GMP's on each back end: primes (random
// ones, and ones with many factors 2 in n - 1), composites that pass base 2
// (composite Mersenne and Fermat numbers), Carmichael numbers, and random
// odd numbers, in batches that mix sizes and in padded ones; and the checks'
// acceptance of every form of 1 and -1 that the unreduced values take.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/words/batch/wb_oracle.h"
#include "words/batch/wb_batch.h"

namespace {

using zv_test::Batch;
using zv_test::LaneValue;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::OracleRandom;
using zv_test::StrongProbablePrime;
using zv_test::WordLanes;

Mpz Of(unsigned long v) {
  Mpz n;
  mpz_set_ui(n, v);
  return n;
}

Mpz PowerOfTwo(unsigned bits) {
  Mpz v;
  mpz_setbit(v, bits);
  return v;
}

// (6k + 1)(12k + 1)(18k + 1) with the three factors prime: a Carmichael
// number of 245, 497, 755 and 1010 bits.
const char* const kChernickK[] = {
    "302231454903657293692275",
    "5846006549323611672814739330865132078623730192731",
    "452312848583266388373324160190187140051835877600158453279131187530910760855",
    "17498005798264095394980017816940970922825355447145699491406164851279623993595007385788105416185180031",
};

const unsigned long kSmallCarmichael[] = {561,   1105,  1729,  2465,  2821,  6601,  8911,
                                          10585, 15841, 29341, 41041, 46657, 52633, 62745};

// Base-2 strong pseudoprimes below 2^64 (beside the Mersenne and Fermat
// numbers below).
const unsigned long kSmallPseudoprimes[] = {2047,  3277,  4033,  4681,        8321,
                                            15841, 29341, 42799, 3215031751ul};

class BatchStrongTest : public zv_test::BackEndTest {
 protected:
  BatchStrongTest() : random_(2500 + unsigned(GetParam())) {}

  // A random prime of `bits` bits; with `twos` > 0 one of the form
  // k 2^twos + 1.
  Mpz Prime(unsigned bits, unsigned twos) {
    Mpz p;
    if (twos == 0) {
      do {
        mpz_urandomb(p, random_.state(), bits);
        mpz_setbit(p, bits - 1);
        mpz_nextprime(p, p);
      } while (mpz_sizeinbase(p, 2) != bits);
      return p;
    }
    do {
      Mpz k;
      mpz_urandomb(k, random_.state(), bits - twos);
      mpz_setbit(k, bits - twos - 1);
      mpz_setbit(k, 0);
      mpz_mul_2exp(p, k, twos);
      mpz_add_ui(p, p, 1);
    } while (!mpz_probab_prime_p(p, 30));
    return p;
  }

  Mpz RandomOdd(unsigned bits) {
    Mpz n;
    mpz_urandomb(n, random_.state(), bits);
    mpz_setbit(n, bits - 1);
    mpz_setbit(n, 0);
    return n;
  }

  // A random base from 1 to n - 1, with 1, 2 and n - 1 now and then.
  Mpz Base(const Mpz& n, int call) {
    Mpz a;
    if (call % 7 == 0) {
      mpz_sub_ui(a, n, 1);
    } else if (call % 11 == 0) {
      mpz_set_ui(a, 1);
    } else {
      mpz_sub_ui(a, n, 2);
      mpz_urandomm(a, random_.state(), a);
      mpz_add_ui(a, a, 2);
    }
    return a;
  }

  // Runs both tests on the numbers in batches of up to eight (the last one
  // padded) and checks every verdict against GMP's; with `allPassBase2`
  // every number must pass base 2 too. Returns the number of verdicts.
  int Check(const std::vector<Mpz>& numbers, int words, bool allPassBase2) {
    WbWorkspace* work = new WbWorkspace;
    int verdicts = 0;
    for (size_t first = 0; first < numbers.size(); first += WB_LANES) {
      const size_t end = std::min(numbers.size(), first + WB_LANES);
      const std::vector<Mpz> lanes(numbers.begin() + long(first), numbers.begin() + long(end));
      const Batch batch(lanes, words, GetParam());
      std::vector<Mpz> bases;
      for (size_t lane = 0; lane < lanes.size(); ++lane) {
        bases.push_back(Base(lanes[lane], int(first + lane)));
      }
      const WordLanes in(bases, words);
      const unsigned base2 = wb_strong_test_base2(batch.ctx());
      // A context made for base 2 alone (no R^2; the rest of it filled with
      // a pattern first) gives the same verdicts.
      {
        WbContext* bare = new WbContext;
        std::memset(static_cast<void*>(bare), 0xA5, sizeof *bare);
        const WordLanes moduli(lanes, words);
        wb_init_base2(bare, moduli.in(), int(lanes.size()), words, GetParam());
        EXPECT_EQ(wb_strong_test_base2(bare), base2) << "the context without R^2";
        delete bare;
      }
      const unsigned random = wb_strong_test(batch.ctx(), in.in(), work);
      EXPECT_EQ(base2 >> lanes.size(), 0u) << "padding lanes reported";
      EXPECT_EQ(random >> lanes.size(), 0u) << "padding lanes reported";
      for (size_t lane = 0; lane < lanes.size(); ++lane) {
        const Mpz& n = lanes[lane];
        const bool two = StrongProbablePrime(n, Mpz("2"));
        EXPECT_EQ((base2 >> lane) & 1, unsigned(two)) << "base 2, lane " << lane << "\n"
                                                      << batch.Describe(int(lane));
        if (allPassBase2) {
          EXPECT_TRUE(two) << mpz_text(n);
        }
        EXPECT_EQ((random >> lane) & 1, unsigned(StrongProbablePrime(n, bases[lane])))
            << "base " << mpz_text(bases[lane]) << ", lane " << lane << "\n"
            << batch.Describe(int(lane));
        verdicts += 2;
      }
    }
    delete work;
    return verdicts;
  }

  OracleRandom random_;
};

INSTANTIATE_TEST_SUITE_P(BackEnds, BatchStrongTest, ::testing::ValuesIn(zv_test::AllBackEnds()),
                         zv_test::BackEndParamName);

// Primes of every digit count, the ones with many factors 2 in n - 1 taking
// many squarings after the power, mixed with smaller primes in one batch.
TEST_P(BatchStrongTest, PrimesPass) {
  for (int words : {4, 8, 12, 16}) {
    const unsigned bits = unsigned(64 * words);
    std::vector<Mpz> primes;
    for (unsigned twos : {0u, 0u, 0u, 1u, 2u, 5u, 17u, 40u, 63u, 64u, 65u, 100u}) {
      primes.push_back(Prime(bits - unsigned(random_.below(2)), twos));
    }
    primes.push_back(Prime(bits / 2, 3));
    primes.push_back(Prime(64, 0));
    primes.push_back(Mpz("3"));
    primes.push_back(Mpz("5"));
    Check(primes, words, true);
  }
}

// Composite Mersenne numbers 2^p - 1 (p prime) pass base 2 whatever their
// size (2^p = 1 mod n, and p divides d), and composite Fermat numbers
// 2^(2^k) + 1 with s = 2^k factors 2 in n - 1; with the small strong
// pseudoprimes in lanes beside them.
TEST_P(BatchStrongTest, BaseTwoPseudoprimesPassBaseTwo) {
  for (int words : {4, 8, 12, 16}) {
    std::vector<Mpz> pseudoprimes;
    for (unsigned p = 11; p <= unsigned(64 * words); p += 2) {
      if (!mpz_probab_prime_p(Of(p), 30)) continue;
      Mpz mersenne;
      mpz_sub_ui(mersenne, PowerOfTwo(p), 1);
      if (mpz_probab_prime_p(mersenne, 30)) continue;
      if (p > unsigned(64 * words - 64) || p < 64 || pseudoprimes.size() < 3) {
        pseudoprimes.push_back(mersenne);
      }
    }
    for (unsigned k = 5; (1u << k) < unsigned(64 * words); ++k) {
      Mpz fermat;
      mpz_add_ui(fermat, PowerOfTwo(1u << k), 1);
      pseudoprimes.push_back(fermat);
    }
    for (unsigned long n : kSmallPseudoprimes) {
      pseudoprimes.push_back(Of(n));
    }
    Check(pseudoprimes, words, true);
  }
}

TEST_P(BatchStrongTest, CarmichaelNumbersAsGmpDecides) {
  std::vector<Mpz> large;
  for (const char* k : kChernickK) {
    const Mpz kk(k);
    Mpz n, factor;
    mpz_set_ui(n, 1);
    for (unsigned multiple : {6u, 12u, 18u}) {
      mpz_mul_ui(factor, kk, multiple);
      mpz_add_ui(factor, factor, 1);
      ASSERT_TRUE(mpz_probab_prime_p(factor, 30)) << k;
      mpz_mul(n, n, factor);
    }
    large.push_back(n);
  }
  for (int words : {4, 8, 12, 16}) {
    std::vector<Mpz> numbers;
    for (const Mpz& n : large) {
      if (mpz_sizeinbase(n, 2) <= size_t(64 * words)) numbers.push_back(n);
    }
    for (unsigned long n : kSmallCarmichael) numbers.push_back(Of(n));
    // Each number several times, with other bases.
    const std::vector<Mpz> once = numbers;
    for (int copy = 0; copy < 3; ++copy) numbers.insert(numbers.end(), once.begin(), once.end());
    Check(numbers, words, false);
  }
}

TEST_P(BatchStrongTest, RandomOddNumbersAsGmpDecides) {
  for (int words : {4, 3, 8, 7, 12, 11, 16, 15}) {
    std::vector<Mpz> numbers;
    for (int i = 0; i < 29; ++i) {
      const unsigned bits =
          unsigned(64 * words) - unsigned(random_.below(i % 4 ? 8 : 64 * words - 2));
      Mpz n = RandomOdd(bits);
      if (i % 5 == 0) mpz_nextprime(n, n);
      if (i % 5 == 1 && bits >= 32) {  // a product of two primes, no small factor
        Mpz p = Prime(bits / 2, 0), q = Prime(bits - bits / 2, 0);
        mpz_mul(n, p, q);
        if (mpz_sizeinbase(n, 2) > size_t(64 * words)) n = RandomOdd(bits);
      }
      numbers.push_back(n);
    }
    Check(numbers, words, false);
  }
}

// Two batches tested to base 2 at once give each batch's own verdicts: at
// every word count (interleaved at 5 and 10 digits, one after the other
// above), with exponents of different lengths in the two (a batch of
// shorter moduli, or padded), and for two batches of different digit
// counts.
TEST_P(BatchStrongTest, TwoBatchesAtOnceAsEachAlone) {
  for (int words : {4, 3, 8, 7, 12, 16}) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<Mpz> first, second;
      const int secondCount = trial % 3 == 2 ? 3 : WB_LANES;
      for (int i = 0; i < WB_LANES; ++i) {
        const unsigned bits = unsigned(64 * words) - unsigned(random_.below(trial % 2 ? 8 : 100));
        first.push_back(i % 3 ? RandomOdd(bits) : Prime(bits, 0));
        if (i < secondCount) {
          const unsigned shorter = trial == 1 ? bits / 2 + 2 : bits;
          second.push_back(i % 2 ? Prime(shorter, 0) : RandomOdd(shorter));
        }
      }
      const int otherWords = trial == 5 && words > 4 ? words - 4 : words;
      for (Mpz& n : second) {
        if (mpz_sizeinbase(n, 2) > size_t(64 * otherWords)) n = Prime(unsigned(64 * otherWords), 0);
      }
      const Batch a(first, words, GetParam()), b(second, otherWords, GetParam());
      unsigned pass[2];
      wb_strong_test_base2_pair(a.ctx(), b.ctx(), pass);
      EXPECT_EQ(pass[0], wb_strong_test_base2(a.ctx())) << words << " words, trial " << trial;
      EXPECT_EQ(pass[1], wb_strong_test_base2(b.ctx())) << words << " words, trial " << trial;
      for (size_t l = 0; l < first.size(); ++l) {
        EXPECT_EQ((pass[0] >> l) & 1, unsigned(StrongProbablePrime(first[l], Mpz("2"))))
            << a.Describe(int(l));
      }
    }
  }
}

// The values the checks see are only almost reduced: 2^d comes out of its
// last doubling below 4m, a^d below 2m. Every prime must pass whichever form
// of 1 or -1 it lands on; the primes here are enough that forms above m
// occur at every digit count (which this test counts, so it cannot pass
// without them).
TEST_P(BatchStrongTest, ChecksAcceptEveryFormOfOneAndMinusOne) {
  WbWorkspace* work = new WbWorkspace;
  for (int words : {4, 8, 12, 16}) {
    const unsigned bits = unsigned(64 * words);
    int base2AboveM = 0, randomAboveM = 0;
    for (int round = 0; round < (words == 4 ? 80 : 6); ++round) {
      std::vector<Mpz> primes;
      for (int lane = 0; lane < WB_LANES; ++lane) primes.push_back(Prime(bits, unsigned(lane % 2)));
      const Batch batch(primes, words, GetParam());
      std::vector<Mpz> bases;
      for (const Mpz& p : primes) bases.push_back(Base(p, 1));
      const WordLanes in(bases, words);
      ASSERT_EQ(wb_strong_test_base2(batch.ctx()), 0xFFu) << batch.Describe(0);
      ASSERT_EQ(wb_strong_test(batch.ctx(), in.in(), work), 0xFFu) << batch.Describe(0);

      // The first values checked, as the tests compute them.
      std::vector<std::vector<uint64_t>> d(WB_LANES, std::vector<uint64_t>(WB_MAX_WORDS));
      std::vector<const uint64_t*> dLanes;
      for (int lane = 0; lane < WB_LANES; ++lane) {
        for (int i = 0; i < WB_MAX_WORDS; ++i)
          d[size_t(lane)][size_t(i)] = batch.ctx()->d.word[i][lane];
        dLanes.push_back(d[size_t(lane)].data());
      }
      WbNumbers x;
      wb_pow2(batch.ctx(), &x, dLanes.data(), batch.ctx()->dBits);
      for (int lane = 0; lane < WB_LANES; ++lane) {
        base2AboveM += mpz_cmp(LaneValue(x, lane, batch.digits()), primes[size_t(lane)]) >= 0;
      }
      wb_to_mont(batch.ctx(), &x, in.in());
      wb_pow(batch.ctx(), &x, &x, dLanes.data(), batch.ctx()->dBits, work);
      for (int lane = 0; lane < WB_LANES; ++lane) {
        randomAboveM += mpz_cmp(LaneValue(x, lane, batch.digits()), primes[size_t(lane)]) >= 0;
      }
    }
    EXPECT_GT(base2AboveM, 0) << "no value of 2^d above m at " << words << " words";
    // a^d is above m only with a chance of about 4m / R: often at 256 bits.
    if (words == 4) {
      EXPECT_GT(randomAboveM, 0) << "no value of a^d above m";
    }
  }
  delete work;
}

}  // namespace
