/*
 * Moves numbers between GMP and the batch layouts, and works out the expected results by GMP
 * alone. Digit rows are built and read lane by lane, word arrays are exported and imported least
 * significant word first. A Batch first initialises its context from the moduli, then takes the
 * digit count from it to fix R, on which its conversions rest. Its check reads lanes back as
 * numbers and compares residues, so values that are not fully reduced can still pass.
 */
#include <algorithm>
#include <sstream>

#include "tests/words/batch/wb_oracle.h"

namespace zv_test {

namespace {

Mpz PowerOfTwo(unsigned bits) {
  Mpz v;
  mpz_setbit(v, bits);
  return v;
}

}  // namespace

Mpz LaneValue(const WbNumbers& x, int lane, int digits) {
  Mpz v;
  // Horner's rule from the top digit down: digits {5, 1} give 2^52 + 5. Each digit is added whole,
  // so one of 2^52 or more still counts at its full weight.
  for (int j = digits - 1; j >= 0; --j) {
    mpz_mul_2exp(v, v, WB_DIGIT_BITS);
    mpz_add_ui(v, v, x.digit[j][lane]);
  }
  return v;
}

void SetLane(WbNumbers* x, int lane, mpz_srcptr v, int digits) {
  Mpz rest;
  mpz_set(rest, v);
  for (int j = 0; j < digits; ++j) {
    Mpz digit;
    mpz_fdiv_r_2exp(digit, rest, WB_DIGIT_BITS);
    x->digit[j][lane] = mpz_get_ui(digit);
    mpz_fdiv_q_2exp(rest, rest, WB_DIGIT_BITS);
  }
  // What is left after the last digit did not fit. The lane then holds only the low digits, and
  // the test fails but runs on.
  EXPECT_EQ(mpz_sgn(rest), 0) << "wider than " << digits << " digits: " << mpz_text(v);
}

Mpz ExponentLane(const WbExponents& e, int lane) {
  uint64_t words[WB_MAX_WORDS];
  for (int i = 0; i < WB_MAX_WORDS; ++i) words[i] = e.word[i][lane];
  Mpz v;
  mpz_import(v, WB_MAX_WORDS, -1, sizeof(uint64_t), 0, 0, words);
  return v;
}

WbNumbers NumbersOf(const std::vector<Mpz>& values, int digits) {
  // Zeroed first, because SetLane writes only the first `digits` rows.
  WbNumbers x{};
  for (int lane = 0; lane < WB_LANES; ++lane) {
    SetLane(&x, lane, values[size_t(lane) < values.size() ? size_t(lane) : 0], digits);
  }
  return x;
}

WordLanes::WordLanes(const std::vector<Mpz>& values, int words)
    : WordLanes(int(values.size()), words) {
  for (size_t lane = 0; lane < values.size(); ++lane) {
    // The pattern must go first: mpz_export writes just the words a value occupies, and none for
    // zero.
    std::fill(arrays_[lane].begin(), arrays_[lane].end(), 0);
    // Checked before the export, which would write past the array for a wider value. Such a lane
    // stays zero.
    if (mpz_sizeinbase(values[lane], 2) > size_t(64 * words) && mpz_sgn(values[lane]) != 0) {
      ADD_FAILURE() << "wider than " << words << " words: " << mpz_text(values[lane]);
      continue;
    }
    mpz_export(arrays_[lane].data(), nullptr, -1, sizeof(uint64_t), 0, 0, values[lane]);
  }
}

WordLanes::WordLanes(int count, int words) : words_(words), arrays_(size_t(count)) {
  for (std::vector<uint64_t>& array : arrays_) {
    array.assign(size_t(words), 0x5A5A5A5A5A5A5A5Aull);  // words left unwritten show
    // The pointers hold only while the arrays keep their size, so nothing may resize them after
    // this.
    in_.push_back(array.data());
    out_.push_back(array.data());
  }
}

Mpz WordLanes::value(int lane) const {
  Mpz v;
  mpz_import(v, size_t(words_), -1, sizeof(uint64_t), 0, 0, arrays_[size_t(lane)].data());
  return v;
}

Batch::Batch(std::vector<Mpz> moduli, int words, WbBackEnd backEnd)
    : moduli_(std::move(moduli)), words_(words), backEnd_(backEnd), ctx_(new WbContext) {
  const WordLanes lanes(moduli_, words);
  wb_init(ctx_.get(), lanes.in(), count(), words, backEnd);
  // Must follow wb_init, since the digit count is read from the context. With 5 digits R is 2^260.
  r_ = PowerOfTwo(unsigned(WB_DIGIT_BITS * ctx_->digits));
}

Mpz Batch::ToMont(const Mpz& v, int lane) const {
  Mpz r;
  mpz_mul(r, v, r_);
  mpz_mod(r, r, modulus(lane));
  return r;
}

Mpz Batch::FromMont(const Mpz& v, int lane) const {
  Mpz inverse, r;
  // The inverse exists because R is a power of two and the moduli are odd.
  mpz_invert(inverse, r_, modulus(lane));
  mpz_mul(r, v, inverse);
  mpz_mod(r, r, modulus(lane));
  return r;
}

::testing::AssertionResult Batch::Holds(const WbNumbers& x, const std::vector<Mpz>& expected,
                                        int bound, const char* what) const {
  for (int lane = 0; lane < count(); ++lane) {
    for (int j = 0; j < digits(); ++j) {
      if (x.digit[j][lane] >> WB_DIGIT_BITS) {
        return ::testing::AssertionFailure()
               << what << ": digit " << j << " of lane " << lane << " is not normalised\n"
               << Describe(lane);
      }
    }
    const Mpz got = LaneValue(x, lane, digits());
    Mpz limit, difference;
    mpz_mul_ui(limit, modulus(lane), unsigned(bound));
    // The difference may be negative, which divisibility allows. With m = 7, bound 2 and expected
    // 3, both 3 and 10 pass, while 17 fails as it is not below 14.
    mpz_sub(difference, got, expected[size_t(lane)]);
    if (mpz_cmp(got, limit) >= 0 || !mpz_divisible_p(difference, modulus(lane))) {
      return ::testing::AssertionFailure()
             << what << " in lane " << lane << ": " << mpz_text(got) << ", expected "
             << mpz_text(expected[size_t(lane)]) << " mod m, below " << bound << " m\n"
             << Describe(lane);
    }
  }
  return ::testing::AssertionSuccess();
}

std::string Batch::Describe(int lane) const {
  std::ostringstream text;
  text << "back end " << wb_backend_name(backEnd_) << ", " << count() << " lanes of " << words_
       << " words (" << digits() << " digits); m = " << mpz_text(modulus(lane));
  return text.str();
}

std::vector<std::vector<Mpz>> ModulusBatches(int words, int batches, OracleRandom& random) {
  const unsigned bits = unsigned(64 * words);
  const auto randomOdd = [&](unsigned lowBits, unsigned highBits, bool runs) {
    Mpz m;
    const unsigned size = lowBits + unsigned(random.below(highBits - lowBits + 1));
    if (runs) {
      mpz_rrandomb(m, random.state(), size);
    } else {
      mpz_urandomb(m, random.state(), size);
    }
    // Fixes the length at exactly `size` bits; bit 0 makes the number odd. A size of 1 gives 1,
    // which is raised to 3.
    mpz_setbit(m, size - 1);
    mpz_setbit(m, 0);
    if (mpz_cmp_ui(m, 3) < 0) mpz_set_ui(m, 3);
    return m;
  };
  std::vector<std::vector<Mpz>> list;
  std::vector<Mpz> edges(8);
  mpz_sub_ui(edges[0], PowerOfTwo(bits), 1);       // every bit set
  mpz_add_ui(edges[1], PowerOfTwo(bits - 1), 1);   // the smallest top bit
  mpz_sub_ui(edges[2], PowerOfTwo(bits - 63), 1);  // a word shorter
  mpz_set_ui(edges[3], 3);
  edges[4] = randomOdd(2, 64, false);  // one word
  edges[5] = randomOdd(bits - 63, bits, true);
  edges[6] = randomOdd(bits / 2, bits, false);
  edges[7] = randomOdd(bits, bits, false);
  list.push_back(edges);
  for (int b = 1; b < batches; ++b) {
    std::vector<Mpz> moduli;
    for (int lane = 0; lane < WB_LANES; ++lane) {
      // The shortest length here still reaches the top word: for 4 words, 193 bits. Uniform values
      // and long runs of equal bits alternate between lanes, and swap from batch to batch.
      moduli.push_back(randomOdd(bits - 63, bits, (b + lane) % 2 == 0));
    }
    list.push_back(moduli);
  }
  return list;
}

std::vector<int> WordCounts() { return {4, 3, 8, 6, 12, 9, 16, 13}; }

bool StrongProbablePrime(const Mpz& n, const Mpz& a) {
  Mpz nMinus1, d, x;
  mpz_sub_ui(nMinus1, n, 1);
  // Splits n - 1 into d 2^s with d odd.
  const unsigned long s = mpz_scan1(nMinus1, 0);
  mpz_fdiv_q_2exp(d, nMinus1, s);
  mpz_powm(x, a, d, n);
  if (mpz_cmp_ui(x, 1) == 0 || mpz_cmp(x, nMinus1) == 0) return true;
  // At most s - 1 squarings. For n = 13 and a = 2, s = 2 and d = 3: x starts at 8, and one
  // squaring gives 64 mod 13 = 12 = n - 1, a pass.
  for (unsigned long i = 1; i < s; ++i) {
    mpz_powm_ui(x, x, 2, n);
    if (mpz_cmp(x, nMinus1) == 0) return true;
  }
  return false;
}

void BackEndTest::SetUp() {
  if (!wb_backend_available(GetParam())) {
    // A skip raised in SetUp also keeps the test body from running.
    GTEST_SKIP() << "the " << wb_backend_name(GetParam())
                 << " back end does not run on this processor: not tested here";
  }
}

std::vector<WbBackEnd> AllBackEnds() { return {WB_BACKEND_EMULATED, WB_BACKEND_IFMA}; }

std::string BackEndParamName(const ::testing::TestParamInfo<WbBackEnd>& info) {
  // The names must stay distinct within a suite, so a further back end needs its own case here.
  return info.param == WB_BACKEND_IFMA ? "Ifma" : "Emulated";
}

}  // namespace zv_test
