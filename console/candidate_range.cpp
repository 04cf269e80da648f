/*
 * Counts, locates and splits candidates by position, taking and returning decimal text while the
 * arithmetic runs on BigNum values. FromText and ToText fall back to zero instead of reporting
 * failure, so text needs checking with IsCandidateText beforehand. CandidatesBelow and CandidateAt
 * must agree on the stepping: the count from one is the first index past the end for the other.
 */
#include "console/candidate_range.h"

#include "bignum/bignum.h"

namespace {

// Values up to 2^1024 x 100000 stay far below the record's 2^2048.
constexpr int VALUE_BITS = 2048;

BigNum FromText(const std::string& text) {
  BigNum value;
  if (bn_from_decimal(&value, text.c_str(), VALUE_BITS) != BN_OK) bn_set_u16(&value, 0);
  return value;
}

std::string ToText(const BigNum& value) {
  char* text = bn_to_decimal(&value);
  std::string result = text != nullptr ? text : "0";
  bn_free(text);
  return result;
}

BigNum FromU32(uint32_t v) {
  BigNum value;
  bn_set_u32(&value, v);
  return value;
}

bool IsEven(const BigNum& value) { return (value.limbs[0] & 1) == 0; }

}  // namespace

// Built once, on first use: 64 limbs of 16 bits, all ones, make 1024 bits.
const std::string& CandidateMaxText() {
  static const std::string text = [] {
    BigNum largest;
    largest.sign = 1;
    largest.count = 64;
    for (int i = 0; i < largest.count; ++i) largest.limbs[i] = 0xFFFF;
    return ToText(largest);
  }();
  return text;
}

bool IsCandidateText(const std::string& text) {
  // The digit check comes first because CompareDecimal ranks by length and would let a short
  // non-number through.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return CompareDecimal(text, CandidateMaxText()) <= 0;
}

int CompareDecimal(const std::string& a, const std::string& b) {
  const std::string::size_type aFirst = a.find_first_not_of('0');
  const std::string::size_type bFirst = b.find_first_not_of('0');
  // Zeros alone become an empty string, so "000" equals "0".
  const std::string aDigits = aFirst == std::string::npos ? "" : a.substr(aFirst);
  const std::string bDigits = bFirst == std::string::npos ? "" : b.substr(bFirst);
  if (aDigits.size() != bDigits.size()) return aDigits.size() < bDigits.size() ? -1 : 1;
  return aDigits.compare(bDigits);
}

std::string CandidatesBelow(const std::string& start, const std::string& end, int oddOnly) {
  const BigNum s = FromText(start);
  const BigNum e = FromText(end);
  if (bn_compare(&e, &s) <= 0) return "0";
  BigNum span;
  bn_sub(&span, &e, &s);
  if (!oddOnly) return ToText(span);
  // From an odd start: start, start + 2, ... below end: ceil(span / 2).
  // From an even one: the start, then the odd numbers in (start, end):
  // 1 + floor(span / 2).
  BigNum count;
  // From 2 to 10 the span 8 gives 4 + 1 = 5 (2, 3, 5, 7, 9); from 3 to 10 the span 7 gives (7 + 1)
  // / 2 = 4.
  if (IsEven(s)) {
    bn_shr(&count, &span, 1);
    bn_add(&count, &count, &BN_ONE);
  } else {
    bn_add(&count, &span, &BN_ONE);
    bn_shr(&count, &count, 1);
  }
  return ToText(count);
}

std::string CandidateAt(const std::string& start, const std::string& index, int oddOnly) {
  const BigNum s = FromText(start);
  const BigNum i = FromText(index);
  BigNum value;
  // Index 0 is the start itself; the odd-only formula would give start - 1 for an even start.
  if (!oddOnly || bn_compare(&i, &BN_ZERO) == 0) {
    bn_add(&value, &s, &i);
    return ToText(value);
  }
  // start + 2 i from an odd start, start + 2 i - 1 from an even one.
  bn_shl(&value, &i, 1);
  bn_add(&value, &value, &s);
  // From 2, index 3 gives 6 + 2 - 1 = 7.
  if (IsEven(s)) bn_sub(&value, &value, &BN_ONE);
  return ToText(value);
}

std::string PartBoundary(const std::string& total, uint32_t k, uint32_t n) {
  const BigNum t = FromText(total);
  const BigNum kValue = FromU32(k);
  const BigNum nValue = FromU32(n);
  BigNum product, quotient, remainder;
  // Multiplying before dividing puts k = n exactly at total: 10 in 3 parts has the boundaries 0,
  // 3, 6, 10.
  bn_mul(&product, &t, &kValue);
  bn_divmod(&quotient, &remainder, &product, &nValue);
  return ToText(quotient);
}

std::string SubtractDecimal(const std::string& a, const std::string& b) {
  const BigNum x = FromText(a);
  const BigNum y = FromText(b);
  BigNum difference;
  bn_sub(&difference, &x, &y);
  return ToText(difference);
}

std::string AddDecimal(const std::string& a, const std::string& b) {
  const BigNum x = FromText(a);
  const BigNum y = FromText(b);
  BigNum sum;
  bn_add(&sum, &x, &y);
  return ToText(sum);
}
