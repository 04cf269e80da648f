/*
 * Gives a verdict on decimal text by way of machine words. DecidePrime converts the digits through
 * a BigNum and runs the word test on them. A pass is then graded by comparing the original text
 * with the exact bound, so the bound's text and the digits must both be plain decimal.
 */
#include "cli/prime_decision.h"

#include <cstdint>

#include "bignum/bignum.h"
#include "console/candidate_range.h"
#include "words/mw_decimal.h"
#include "words/mw_from_bignum.h"
#include "words/mw_prime.h"

const std::string& ExactBoundText() {
  static const std::string text = [] {
    const uint64_t bound[2] = {MW_EXACT_BOUND_LOW, MW_EXACT_BOUND_HIGH};
    char digits[MW_DECIMAL_CHARS];
    mw_to_decimal(digits, bound, 2);
    return std::string(digits);
  }();
  return text;
}

bool IsBelowExactBound(const std::string& digits) {
  return CompareDecimal(digits, ExactBoundText()) < 0;
}

PrimeVerdict DecidePrime(const std::string& digits, int rounds) {
  // Settles 0 and 1 here, so the word test gets only numbers from 2 up.
  if (CompareDecimal(digits, "1") <= 0) return VERDICT_NEITHER;
  BigNum value;
  if (bn_from_decimal(&value, digits.c_str(), MW_MAX_WORDS * 64) != BN_OK) {
    return VERDICT_NEITHER;  // not a candidate: the command line refuses it first
  }
  uint64_t words[MW_MAX_WORDS];
  const int used = mw_from_bignum(words, &value);
  if (!mw_is_prime(words, used, rounds, MwRandomSource{bn_rand16, nullptr})) {
    return VERDICT_COMPOSITE;
  }
  return IsBelowExactBound(digits) ? VERDICT_PRIME : VERDICT_PROBABLE_PRIME;
}
