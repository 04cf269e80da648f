// The batch strong Lucas test against the test written with GMP from its
// definition, on each back end and at each word count: primes, the strong
// Lucas pseudoprimes (they pass), base-2 strong pseudoprimes p(k(p - 1) + 1)
// and Carmichael numbers (they fail), the edge moduli and random odd
// numbers, eight lanes a batch with the last one padded, sizes mixed; whole
// batches with D = 5 (the ladder without powers of Q) and mixed ones.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/words/batch/wb_oracle.h"
#include "tests/words/lucas_oracle.h"
#include "words/batch/wb_batch.h"

namespace {

using zv_test::Batch;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::OracleRandom;

// OEIS A217255, the first strong Lucas pseudoprimes of Selfridge's
// parameters.
const unsigned long kLucasPseudoprimes[] = {5459,  5777,  10877, 16109, 18971, 22499,
                                            24569, 25199, 40309, 58519, 75077, 97439};

class BatchLucasTest : public zv_test::BackEndTest {};

INSTANTIATE_TEST_SUITE_P(BackEnds, BatchLucasTest, ::testing::ValuesIn(zv_test::AllBackEnds()),
                         zv_test::BackEndParamName);

TEST_P(BatchLucasTest, SameVerdictsAsTheDefinition) {
  OracleRandom random(2700 + unsigned(GetParam()));
  int passed = 0, failed = 0;
  for (const int words : zv_test::WordCounts()) {
    SCOPED_TRACE(std::to_string(words) + " words");
    const unsigned bits = unsigned(64 * words);
    std::vector<Mpz> numbers;
    for (unsigned long n : kLucasPseudoprimes) {
      Mpz v;
      mpz_set_ui(v, n);
      numbers.push_back(v);
    }
    Mpz p, q, n;
    for (int i = 0; i < 12; ++i) {
      mpz_urandomb(n, random.state(), bits);
      mpz_setbit(n, 0);
      numbers.push_back(n);
      mpz_nextprime(p, n);
      if (mpz_sizeinbase(p, 2) <= bits) numbers.push_back(p);
    }
    for (unsigned long k : {2ul, 4ul, 6ul}) {
      // p(k(p - 1) + 1): passes base 2 for many p.
      const unsigned pBits = std::min(bits / 2 - 4, 100u);
      mpz_urandomb(p, random.state(), pBits);
      mpz_setbit(p, pBits - 1);
      do {
        mpz_nextprime(p, p);
        mpz_sub_ui(q, p, 1);
        mpz_mul_ui(q, q, k);
        mpz_add_ui(q, q, 1);
      } while (!mpz_probab_prime_p(q, 20));
      mpz_mul(n, p, q);
      numbers.push_back(n);
    }
    numbers.push_back(Mpz("35472603461165132824621153"));  // 4211448887329 x 8422897774657
    for (const std::vector<Mpz>& batch : zv_test::ModulusBatches(words, 2, random)) {
      numbers.insert(numbers.end(), batch.begin(), batch.end());
    }
    // Only what reaches the test: odd non-squares of at most `words` words
    // with a Selfridge D.
    std::vector<Mpz> tested;
    std::vector<long> ds;
    for (const Mpz& v : numbers) {
      if (mpz_cmp_ui(v, 3) < 0 || mpz_even_p(v) || mpz_sizeinbase(v, 2) > bits ||
          mpz_perfect_square_p(v)) {
        continue;
      }
      const long d = zv_test::ReferenceSelfridgeD(v);
      if (d == 0) continue;
      tested.push_back(v);
      ds.push_back(d);
    }
    // Those with D = 5 (Q = -1) first, so that whole batches of them take
    // the ladder without powers of Q.
    std::vector<size_t> order(tested.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return ds[i] == 5; });
    {
      std::vector<Mpz> sorted;
      std::vector<long> sortedDs;
      for (size_t i : order) {
        sorted.push_back(tested[i]);
        sortedDs.push_back(ds[i]);
      }
      tested.swap(sorted);
      ds.swap(sortedDs);
    }
    for (size_t first = 0; first < tested.size(); first += WB_LANES) {
      const size_t end = std::min(tested.size(), first + WB_LANES);
      const std::vector<Mpz> lanes(tested.begin() + long(first), tested.begin() + long(end));
      const Batch batch(lanes, words, GetParam());
      int64_t qs[WB_LANES];
      for (size_t l = 0; l < lanes.size(); ++l) qs[l] = (1 - ds[first + l]) / 4;
      const unsigned pass = wb_strong_lucas_test(batch.ctx(), qs);
      EXPECT_EQ(pass >> lanes.size(), 0u) << "padding lanes reported";
      for (size_t l = 0; l < lanes.size(); ++l) {
        const int want = zv_test::ReferenceLucasWith(lanes[l], ds[first + l]);
        EXPECT_EQ(int((pass >> l) & 1), want) << "lane " << l << "\n" << batch.Describe(int(l));
        (want ? passed : failed) += 1;
      }
    }
  }
  EXPECT_GT(passed, 100);
  EXPECT_GT(failed, 100);
}

// Every odd non-square n from 3 up to 100000 with a Selfridge D, eight at a
// time in the order they come (Qs mixed, D = 5 among them): the same
// verdict as the definition. Below 100000 lie the first strong Lucas
// pseudoprimes, each passing by one of U_d = 0, V_d = 0 or a later
// V_(d 2^r) = 0, and Ds up to the tens.
TEST_P(BatchLucasTest, EverySmallOddNumberAsTheDefinition) {
  std::vector<Mpz> lanes;
  std::vector<long> ds;
  int passed = 0;
  const auto check = [&]() {
    const Batch batch(lanes, 1, GetParam());
    int64_t qs[WB_LANES];
    for (size_t l = 0; l < lanes.size(); ++l) qs[l] = (1 - ds[l]) / 4;
    const unsigned pass = wb_strong_lucas_test(batch.ctx(), qs);
    for (size_t l = 0; l < lanes.size(); ++l) {
      const int want = zv_test::ReferenceLucasWith(lanes[l], ds[l]);
      ASSERT_EQ(int((pass >> l) & 1), want) << mpz_text(lanes[l]) << ", D = " << ds[l];
      passed += want;
    }
    lanes.clear();
    ds.clear();
  };
  for (unsigned long n = 3; n < 100000; n += 2) {
    Mpz v;
    mpz_set_ui(v, n);
    if (mpz_perfect_square_p(v)) continue;
    const long d = zv_test::ReferenceSelfridgeD(v);
    if (d == 0) continue;
    lanes.push_back(v);
    ds.push_back(d);
    if (lanes.size() == WB_LANES) check();
    if (HasFatalFailure()) return;
  }
  if (!lanes.empty()) check();
  EXPECT_GT(passed, 9000);  // the primes, and the pseudoprimes among them
}

}  // namespace
