// The batch arithmetic beside GMP: lanes of digit rows as numbers, a
// context made from a list of moduli, the back end under test, and the
// strong test written with GMP.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/bignum/gmp_oracle.h"
#include "words/batch/wb_backend.h"
#include "words/batch/wb_batch.h"

namespace zv_test {

// Lane `lane` of the first `digits` rows of x as a number.
Mpz LaneValue(const WbNumbers& x, int lane, int digits);
// Lane `lane` of x = v (below 2^(52 digits)), other lanes untouched.
void SetLane(WbNumbers* x, int lane, mpz_srcptr v, int digits);
// Lane `lane` of the exponents e as a number.
Mpz ExponentLane(const WbExponents& e, int lane);
// A WbNumbers with every lane = values[lane] (the lanes past the list:
// values[0]).
WbNumbers NumbersOf(const std::vector<Mpz>& values, int digits);

// Up to eight values as `words`-word arrays, with the pointer lists that the
// batch functions read and write.
class WordLanes {
 public:
  WordLanes(const std::vector<Mpz>& values, int words);
  // Arrays to be written, filled with a pattern that shows words left
  // unwritten.
  WordLanes(int count, int words);
  const uint64_t* const* in() const { return in_.data(); }
  uint64_t* const* out() { return out_.data(); }
  Mpz value(int lane) const;

 private:
  int words_;
  std::vector<std::vector<uint64_t>> arrays_;
  std::vector<const uint64_t*> in_;
  std::vector<uint64_t*> out_;
};

// A context for a list of 1 to 8 moduli of `words` words on a back end,
// beside their values.
class Batch {
 public:
  Batch(std::vector<Mpz> moduli, int words, WbBackEnd backEnd);
  const WbContext* ctx() const { return ctx_.get(); }
  int count() const { return int(moduli_.size()); }
  int digits() const { return ctx_->digits; }
  int words() const { return words_; }
  // The modulus of a lane (the padding lanes: lane 0's).
  const Mpz& modulus(int lane) const { return moduli_[lane < count() ? lane : 0]; }
  const std::vector<Mpz>& moduli() const { return moduli_; }
  // v R mod m and v / R mod m of a lane.
  Mpz ToMont(const Mpz& v, int lane) const;
  Mpz FromMont(const Mpz& v, int lane) const;
  // Every lane in use holds a value congruent to expected[lane] mod its
  // modulus, below bound x m, with every digit below 2^52.
  ::testing::AssertionResult Holds(const WbNumbers& x, const std::vector<Mpz>& expected, int bound,
                                   const char* what) const;
  std::string Describe(int lane) const;

 private:
  std::vector<Mpz> moduli_;
  int words_;
  WbBackEnd backEnd_;
  std::unique_ptr<WbContext> ctx_;
  Mpz r_;
};

// The moduli of `words` words used across the tests: the edges (every bit
// set, the smallest top bit, a lane one word shorter, 3, a one-word
// modulus) with random lanes, then `batches` - 1 batches of random odd
// moduli whose top word is not zero.
std::vector<std::vector<Mpz>> ModulusBatches(int words, int batches, OracleRandom& random);

// The word counts at which the tests run: each digit count at its full size
// and at a size below it.
std::vector<int> WordCounts();

// The strong test of odd n > 2 to base a, written with GMP.
bool StrongProbablePrime(const Mpz& n, const Mpz& a);

// Runs a test on one back end (its parameter), skipped with a notice where
// it does not run.
class BackEndTest : public ::testing::TestWithParam<WbBackEnd> {
 protected:
  void SetUp() override;
};

// The back ends, as parameters of BackEndTest, and their names in the tests'.
std::vector<WbBackEnd> AllBackEnds();
std::string BackEndParamName(const ::testing::TestParamInfo<WbBackEnd>& info);

}  // namespace zv_test
