// The stress test's known answers against GMP: every prime window's residue
// stream and prime stream rebuilt with mpz arithmetic, every sieve window
// with a plain sieve whose primes GMP confirms at both ends of the window.
#include <gmp.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "stress/stress_answers.h"
#include "tests/stress/plain_sieve.h"

namespace {

void ToMpz(mpz_t out, const uint64_t* words, int count) {
  mpz_import(out, static_cast<size_t>(count), -1, sizeof(uint64_t), 0, 0, words);
}

// The residue stream's words of 2^d mod n as `count` words.
void AddWords(StressResultStream* stream, const mpz_t x, int count) {
  std::vector<uint64_t> words(static_cast<size_t>(count), 0);
  size_t written = 0;
  mpz_export(words.data(), &written, -1, sizeof(uint64_t), 0, 0, x);
  for (const uint64_t word : words) stream->Add(word);
}

struct GmpWindow {
  uint64_t primes = 0;
  uint64_t residueChecksum = 0, primeChecksum = 0;
  bool verdictsAgree = true;  // the strong test to base 2 says prime just for primes
};

// Both streams of window in mpz arithmetic: the strong test to base 2 on
// mpz_powm, and GMP's own primality test for the primes.
GmpWindow GmpPrimeWindow(const PrimeWindow& window) {
  const int words = window.bits / 64;
  StressResultStream residues, primes;
  GmpWindow result;
  mpz_t n, nMinusOne, d, x, y, two;
  mpz_inits(n, nMinusOne, d, x, y, two, nullptr);
  mpz_set_ui(two, 2);
  uint64_t limbs[16];
  for (uint32_t i = 0; i < window.candidates; ++i) {
    PrimeWindowCandidate(window, i, limbs);
    ToMpz(n, limbs, words);
    mpz_sub_ui(nMinusOne, n, 1);
    const mp_bitcnt_t s = mpz_scan1(nMinusOne, 0);
    mpz_fdiv_q_2exp(d, nMinusOne, s);
    mpz_powm(x, two, d, n);
    bool passes = mpz_cmp_ui(x, 1) == 0 || mpz_cmp(x, nMinusOne) == 0;
    mpz_set(y, x);
    for (mp_bitcnt_t r = 1; r < s && !passes; ++r) {
      mpz_powm_ui(y, y, 2, n);
      if (mpz_cmp(y, nMinusOne) == 0) passes = true;
      if (mpz_cmp_ui(y, 1) == 0) break;
    }
    residues.Add(uint64_t(i) * 2 + (passes ? 1 : 0));
    AddWords(&residues, x, words);
    const bool prime = mpz_probab_prime_p(n, 30) > 0;
    result.verdictsAgree = result.verdictsAgree && prime == passes;
    if (prime) {
      ++result.primes;
      primes.Add(i);
    }
  }
  mpz_clears(n, nMinusOne, d, x, y, two, nullptr);
  result.residueChecksum = residues.Checksum();
  result.primeChecksum = primes.Checksum();
  return result;
}

class PrimeWindowTable : public ::testing::TestWithParam<int> {};

TEST_P(PrimeWindowTable, AgreesWithGmp) {
  const std::vector<PrimeWindowAnswer>& answers = PrimeWindowAnswers(GetParam());
  ASSERT_GE(answers.size(), 4u);
  for (const PrimeWindowAnswer& answer : answers) {
    SCOPED_TRACE("offset " + std::to_string(answer.window.offset));
    EXPECT_EQ(answer.window.bits, GetParam());
    const GmpWindow gmp = GmpPrimeWindow(answer.window);
    EXPECT_TRUE(gmp.verdictsAgree) << "a base-2 strong pseudoprime in the window";
    EXPECT_EQ(gmp.primes, answer.primes);
    EXPECT_GE(gmp.primes, 2u) << "the injected fault needs a second prime";
    EXPECT_EQ(gmp.primeChecksum, answer.primeChecksum);
    EXPECT_EQ(gmp.residueChecksum, answer.residueChecksum);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PrimeWindowTable, ::testing::Values(512, 1024));

// Numbers at each end of a sieve window whose primality GMP decides.
constexpr uint64_t kEndSpan = 4000;

TEST(SieveWindowTable, AgreesWithAPlainSieveThatGmpConfirms) {
  const std::vector<SieveWindowAnswer>& answers = SieveWindowAnswers();
  ASSERT_GE(answers.size(), 2u);
  struct Found {
    uint64_t primes = 0;
    StressResultStream stream;
    std::set<uint64_t> atEnds;
  };
  std::vector<Found> found(answers.size());
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < answers.size(); ++k) {
    threads.emplace_back([&, k] {
      const SieveWindow& window = answers[k].window;
      PlainSieve(window.first, window.last, [&](uint64_t p) {
        ++found[k].primes;
        found[k].stream.Add(p);
        if (p < window.first + kEndSpan || p > window.last - kEndSpan) found[k].atEnds.insert(p);
      });
    });
  }
  for (std::thread& thread : threads) thread.join();
  mpz_t n;
  mpz_init(n);
  for (std::size_t k = 0; k < answers.size(); ++k) {
    const SieveWindow& window = answers[k].window;
    SCOPED_TRACE("window from " + std::to_string(window.first));
    EXPECT_EQ(found[k].primes, answers[k].primes);
    EXPECT_EQ(found[k].stream.Checksum(), answers[k].checksum);
    for (const uint64_t start : {window.first, window.last - kEndSpan + 1}) {
      for (uint64_t v = start; v < start + kEndSpan; ++v) {
        mpz_set_ui(n, v);
        const bool prime = mpz_probab_prime_p(n, 30) > 0;
        ASSERT_EQ(prime, found[k].atEnds.count(v) == 1) << v;
      }
    }
  }
  mpz_clear(n);
}

}  // namespace
