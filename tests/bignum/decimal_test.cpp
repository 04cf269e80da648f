// Decimal parsing and formatting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::Big;
using zv_test::DirtyRecord;
using zv_test::Expr;
using zv_test::HasValue;
using zv_test::IsNormalForm;
using zv_test::Mpz;
using zv_test::mpz_text;

// Checks decimal parsing and formatting against GMP values. Tables feed text to bn_from_decimal or
// numbers to bn_to_decimal, and a final test passes the formatted text back to the parser. Parse
// destinations start with leftover limbs, so a result that keeps old contents fails. Text from
// bn_to_decimal goes back through bn_free once it has been compared.
struct ParseCase {
  const char* text;
  int maxBits;
  int result;
  const char* value;  // expected for BN_OK
};

// A minus counts only before the first digit: "a-5" gives -5, but "1-2" gives 12 and "5-" gives 5.
// Text without digits is still BN_OK with value 0.
TEST(BigNumFromDecimal, SkipsEverythingButDigitsAndALeadingMinus) {
  const ParseCase cases[] = {
      {"", 1024, BN_OK, "0"},
      {"abc", 1024, BN_OK, "0"},
      {"-", 1024, BN_OK, "0"},
      {"-0", 1024, BN_OK, "0"},
      {"--0000", 1024, BN_OK, "0"},
      {"0", 1024, BN_OK, "0"},
      {"1,000,000", 1024, BN_OK, "1000000"},
      {"1-2", 1024, BN_OK, "12"},
      {" -5", 1024, BN_OK, "-5"},
      {"a-5", 1024, BN_OK, "-5"},
      {"--5", 1024, BN_OK, "-5"},
      {"5-", 1024, BN_OK, "5"},
      {"+5", 1024, BN_OK, "5"},
      {"00012", 1024, BN_OK, "12"},
      {"65536", 1024, BN_OK, "65536"},
      {"4294967296", 1024, BN_OK, "4294967296"},
  };
  for (const ParseCase& c : cases) {
    // Starts negative, so the rows that expect 0 also fail if the old sign survives.
    BigNum x = Big("-12345");
    EXPECT_EQ(bn_from_decimal(&x, c.text, c.maxBits), c.result) << '"' << c.text << '"';
    EXPECT_TRUE(HasValue(x, c.value)) << '"' << c.text << '"';
  }
}

// The limit applies to the magnitude in bits: 65535 needs 16 and fits, while 65536 and -65536 need
// 17 and are rejected. Zero passes even with maxBits 0.
TEST(BigNumFromDecimal, StopsAfterMaxBitsPasses) {
  const Mpz p1024m1 = Expr("2^1024-1"), p1024 = Expr("2^1024");
  const Mpz p2048m1 = Expr("2^2048-1"), p2048 = Expr("2^2048");
  // These strings must outlive the loop, because the table stores only their c_str() pointers.
  const std::string t1024m1 = mpz_text(p1024m1), t1024 = mpz_text(p1024);
  const std::string t2048m1 = mpz_text(p2048m1), t2048 = mpz_text(p2048);
  ASSERT_EQ(t1024m1.size(), 309u);
  const struct {
    const char* text;
    int maxBits;
    int result;
    const char* value;
  } cases[] = {
      {"65535", 16, BN_OK, "65535"},
      {"65536", 16, BN_ERR_RANGE, nullptr},
      {"-65536", 16, BN_ERR_RANGE, nullptr},
      {"1", 1, BN_OK, "1"},
      {"2", 1, BN_ERR_RANGE, nullptr},
      {"0", 0, BN_OK, "0"},
      {"1", 0, BN_ERR_RANGE, nullptr},
      {t1024m1.c_str(), 1024, BN_OK, "2^1024-1"},
      {t1024.c_str(), 1024, BN_ERR_RANGE, nullptr},
      {t1024.c_str(), 1025, BN_OK, "2^1024"},
      // Above 2048 counts as 2048.
      {t2048m1.c_str(), 5000, BN_OK, "2^2048-1"},
      {t2048.c_str(), 5000, BN_ERR_RANGE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text).substr(0, 20) + "... maxBits " + std::to_string(c.maxBits));
    BigNum x = DirtyRecord();
    EXPECT_EQ(bn_from_decimal(&x, c.text, c.maxBits), c.result);
    // A null value marks a rejected row, where only the record's form is checked.
    if (c.value)
      EXPECT_TRUE(HasValue(x, c.value));
    else
      EXPECT_TRUE(IsNormalForm(x));  // not promised, but never a broken record
  }
}

TEST(BigNumFromDecimal, The309DigitMaximumFillsSixtyFourLimbs) {
  const std::string text = mpz_text(Expr("2^1024-1"));
  BigNum x = DirtyRecord();
  ASSERT_EQ(bn_from_decimal(&x, text.c_str(), 1024), BN_OK);
  // 1024 bits / 16 bits per limb = 64 limbs, each of them full.
  EXPECT_EQ(x.count, 64);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(x.limbs[i], 0xFFFF) << i;
}

TEST(BigNumFromDecimal, ClearsStaleLimbsAboveTheValue) {
  // This value fills the whole record with non-zero limbs, so any limb left over from it can be
  // noticed.
  BigNum x = Big("2^2047+2^2046-1");
  ASSERT_EQ(bn_from_decimal(&x, "131071", 2048), BN_OK);  // 2^17 - 1
  EXPECT_TRUE(HasValue(x, "131071"));
  // 131071 = 1 * 65536 + 65535, so the second limb is 1.
  EXPECT_EQ(x.limbs[1], 1);
}

struct FormatCase {
  const char* value;
  size_t digits;
};

TEST(BigNumToDecimal, MatchesTheOracleWithoutLeadingZeros) {
  const FormatCase cases[] = {
      {"0", 1},          {"-12", 2},        {"9", 1},
      {"10", 2},         {"65535", 5},      {"65536", 5},
      {"-65536", 5},     {"10^19", 20},     {"10^19-1", 19},
      {"2^1024-1", 309}, {"2^2048-1", 617}, {"-2^2048+1", 617},
  };
  for (const FormatCase& c : cases) {
    const Mpz value = Expr(c.value);
    BigNum x = value.big();
    char* text = bn_to_decimal(&x);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), mpz_text(value)) << c.value;
    // The minus sign is not a digit: "-12" has length 3 and counts as 2.
    EXPECT_EQ(std::strlen(text) - (text[0] == '-'), c.digits) << c.value;
    EXPECT_TRUE(HasValue(x, value)) << "input changed: " << c.value;
    bn_free(text);
  }
}

TEST(BigNumDecimal, PowersOfTenAndTheirNeighboursRoundTrip) {
  // k ends at exactly 616 (1 + 41 * 15). 10^616 needs 2047 bits and fits the 2048-bit record;
  // 10^617 would not.
  for (int k = 1; k <= 616; k += 15) {
    for (const char* form : {"10^%d-1", "10^%d", "10^%d+1", "-10^%d"}) {
      char expr[32];
      std::snprintf(expr, sizeof expr, form, k);
      const Mpz value = Expr(expr);
      BigNum x = value.big();
      char* text = bn_to_decimal(&x);
      ASSERT_NE(text, nullptr);
      ASSERT_EQ(std::string(text), mpz_text(value)) << expr;
      BigNum back = DirtyRecord();
      ASSERT_EQ(bn_from_decimal(&back, text, 2048), BN_OK) << expr;
      ASSERT_TRUE(HasValue(back, value)) << expr;
      bn_free(text);
    }
  }
}

}  // namespace
