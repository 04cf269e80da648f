// Numbers as people write them on the command line: the forms taken, with
// their exact values against GMP, and the forms refused, with the reason.
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>

#include "cli/number_expression.h"
#include "cli/options.h"

namespace {

// The decimal digits of a GMP expression: base^exponent + offset, times
// factor.
std::string Oracle(unsigned long base, unsigned long exponent, long offset,
                   unsigned long factor = 1) {
  // GMP does the arithmetic here, so the expected digits don't depend on the evaluator under test.
  mpz_t value;
  mpz_init(value);
  mpz_ui_pow_ui(value, base, exponent);
  // The factor goes in before the offset: Oracle(10, 20, -7, 3) is 3*10^20 - 7, not 3*(10^20 - 7).
  mpz_mul_ui(value, value, factor);
  // The _ui calls take unsigned operands, so a negative offset has to become a subtraction of its
  // absolute value.
  if (offset >= 0) {
    mpz_add_ui(value, value, static_cast<unsigned long>(offset));
  } else {
    mpz_sub_ui(value, value, static_cast<unsigned long>(-offset));
  }
  // Given a null buffer, GMP allocates the text with its own current allocator. It must go back
  // through the matching free function, which also wants the block's size: the digits plus the
  // terminating zero.
  char* text = mpz_get_str(nullptr, 10, value);
  std::string digits(text);
  void (*release)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, digits.size() + 1);
  mpz_clear(value);
  return digits;
}

// Results are compared as canonical decimal text, so leading zeros must go: "007" gives "7". A
// negative intermediate value is fine as long as the end result isn't negative: "-2^2+5" is -4 + 5
// = 1. Fractions may also appear on the way: "15000e-3" comes to 15.
TEST(NumberExpressionTest, TheFormsPeopleWrite) {
  struct Case {
    const char* text;
    std::string digits;
  } const cases[] = {
      {"1e9", "1000000000"},
      {"1E9", "1000000000"},
      {"2^64", Oracle(2, 64, 0)},
      {"10^18+3", Oracle(10, 18, 3)},
      {"2^1024-1", Oracle(2, 1024, -1)},
      {"3*10^20-7", Oracle(10, 20, -7, 3)},
      {"2.5e3", "2500"},
      {"1.50e1", "15"},
      {"15000e-3", "15"},
      {"1e+2", "100"},
      {"0e99999999", "0"},
      {"007", "7"},
      {"(2+3)*4", "20"},
      {"2*(3+4)^2", "98"},
      {"2^3^2", "512"},  // right to left
      {"2^2*3", "12"},   // before the product
      {"-2^2+5", "1"},   // the sign of the power
      {"(-2)^3+9", "1"},
      {"1^-5", "1"},
      {"10-3-2", "5"},  // left to right
      {" 2 ^ 64 - 1 ", Oracle(2, 64, -1)},
      {"1000000000*1000000000-1", "999999999999999999"},
      {"999999999+1", "1000000000"},
      {"1000000000-1", "999999999"},
      {"2^6643", Oracle(2, 6643, 0)},  // 2000 digits
  };
  for (const Case& c : cases) {
    std::string digits, error;
    EXPECT_TRUE(EvaluateNumberExpression(c.text, &digits, &error)) << c.text << ": " << error;
    EXPECT_EQ(digits, c.digits) << c.text;
  }
}

// Positions count from 1, and a text that ends too early is reported one past its last character:
// "1e" gives 3, "(1+2" gives 5. The size limit is on decimal digits: 2^6643 has 2000 and is taken
// above, 2^6644 has 2001 and is refused. The 1001 ones would fit that limit as a value, so that
// row shows the separate limit on the text's length.
TEST(NumberExpressionTest, WhatIsNoWholeNumberIsRefusedWithTheReason) {
  struct Case {
    std::string text;
    const char* error;
  } const cases[] = {
      {"", "整数の式として読めません (1 文字目)"},
      {"12a", "整数の式として読めません (3 文字目)"},
      {"1e", "整数の式として読めません (3 文字目)"},
      {"1.", "整数の式として読めません (3 文字目)"},
      {".5", "整数の式として読めません (1 文字目)"},
      {"2^", "整数の式として読めません (3 文字目)"},
      {"(1+2", "整数の式として読めません (5 文字目)"},
      {"1+2)", "整数の式として読めません (4 文字目)"},
      {"2**3", "整数の式として読めません (3 文字目)"},
      {"1,000", "整数の式として読めません (2 文字目)"},
      {"0x10", "整数の式として読めません (2 文字目)"},
      {"1/2", "整数の式として読めません (2 文字目)"},
      {"1.5", "整数になりません (小数を含みます)"},
      {"1.5e0", "整数になりません (小数を含みます)"},
      {"15e-2", "整数になりません (小数を含みます)"},
      {"2^-1", "負の指数では整数になりません"},
      {"3-5", "負の数です"},
      {"10^10^10", "値が大きすぎます (2000 桁を超えます)"},
      {"1e2001", "値が大きすぎます (2000 桁を超えます)"},
      {"2^6644", "値が大きすぎます (2000 桁を超えます)"},
      {"1e99999999999999999999", "値が大きすぎます (2000 桁を超えます)"},
      {std::string(1001, '1'), "式が長すぎます (1000 文字を超えます)"},
  };
  for (const Case& c : cases) {
    std::string digits, error;
    // If a bad form is taken after all, the failure shows the value it was given.
    EXPECT_FALSE(EvaluateNumberExpression(c.text, &digits, &error)) << c.text << " = " << digits;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The options that take a number take the same forms; the page's range
// still holds for what they come to.
TEST(NumberExpressionTest, TheNumberOptionsTakeThem) {
  // A row with an error leaves start and end empty, since they aren't compared. The 308 character
  // limit applies to the written-out number, not the typed text: "1e308" is five characters but
  // comes to 309 digits.
  struct Case {
    std::vector<std::string> args;
    std::string start, end;
    std::string error;
  } const cases[] = {
      {{"search", "--start", "1e9", "--end", "1e9+100"}, "1000000000", "1000000100", ""},
      {{"search", "--start=2^64-100", "--end=2^64"}, Oracle(2, 64, -100), Oracle(2, 64, 0), ""},
      {{"search", "--end", "2^1024-1"}, "2", Oracle(2, 1024, -1), ""},
      {{"search", "--end", "2^1024"}, "", "",
       "終了値を 2^1024 - 1 以下の 10 進数の数字か整数の式 (1e9、2^64、10^18+3 など) で入力して"
       "ください。"},
      {{"search", "--start", "1e308"}, "", "", "308 文字以内で入力してください。"},
      {{"search", "--start", "1.5"}, "", "",
       "'1.5': 整数になりません (小数を含みます)。開始値を 10 進数の数字か整数の式 (1e9、2^64、"
       "10^18+3 など) で入力してください。"},
      {{"search", "--start", "1e9", "--end", "10^9"}, "", "", "終了値は開始値より大きくしてください。"},
  };
  // The third argument labels a failure, so each row needs at least three.
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, c.error) << c.args[2];
    if (c.error.empty()) {
      EXPECT_EQ(line.search.start, c.start) << c.args[2];
      EXPECT_EQ(line.search.end, c.end) << c.args[2];
    }
  }
  // For isprime, no operand or a lone "-" sets readInput and leaves numbers empty. For next, "-"
  // is an ordinary operand that breaks off after its sign, hence position 2.
  struct QueryCase {
    std::vector<std::string> args;
    std::vector<std::string> numbers;
    bool readInput;
    std::string error;
  } const queries[] = {
      {{"isprime", "10^18+3", "2^127-1", "0"}, {Oracle(10, 18, 3), Oracle(2, 127, -1), "0"}, false, ""},
      {{"next", "3*10^20-7"}, {Oracle(10, 20, -7, 3)}, false, ""},
      {{"prev", "2^1024-1"}, {Oracle(2, 1024, -1)}, false, ""},
      {{"isprime"}, {}, true, ""},
      {{"isprime", "-"}, {}, true, ""},
      {{"isprime", "-", "7"}, {}, true, "余分な引数 '7' があります"},
      {{"next", "-"}, {}, false,
       "整数の式として読めません (2 文字目)。0 から 2^1024 - 1 までの 10 進数の数字か整数の式 "
       "(1e9、2^64、10^18+3 など) で指定してください。"},
      {{"next"}, {}, false, "数を指定してください"},
  };
  for (const QueryCase& c : queries) {
    const CommandLine line = ParseCommandLine(c.args);
    // A command without operands has no second argument, so its own name is the label.
    const std::string label = c.args.size() > 1 ? c.args[1] : c.args[0];
    EXPECT_EQ(line.error, c.error) << label;
    if (c.error.empty()) {
      EXPECT_EQ(line.query.numbers, c.numbers) << label;
      EXPECT_EQ(line.query.readInput, c.readInput) << label;
    }
  }
}

}  // namespace
