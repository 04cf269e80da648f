#include "jobs/bench_sum.h"

#include "bignum/bignum.h"

namespace {

// x = high x 2^32 + low, loaded least significant byte first.
void LoadWords(BigNum* x, uint32_t low, uint32_t high) {
  bn_set_u16(x, 0);
  for (unsigned i = 0; i < 4; ++i) {
    bn_set_byte(x, i, static_cast<uint8_t>(low >> (8 * i)));
    bn_set_byte(x, 4 + i, static_cast<uint8_t>(high >> (8 * i)));
  }
}

// The low 64 bits of x's magnitude.
CBenchSum ReadLow64(const BigNum* x) {
  uint32_t low = 0;
  uint32_t high = 0;
  for (int i = 0; i < 4; ++i) {
    low |= static_cast<uint32_t>(bn_get_byte(x, i)) << (8 * i);
    high |= static_cast<uint32_t>(bn_get_byte(x, 4 + i)) << (8 * i);
  }
  return CBenchSum(low, high);
}

}  // namespace

void CBenchSum::Add(uint32_t addend) {
  BigNum sum;
  BigNum term;
  LoadWords(&sum, m_low, m_high);
  LoadWords(&term, addend, 0);
  bn_add(&sum, &sum, &term);
  *this = ReadLow64(&sum);  // a carry out of bit 63 is dropped: modulo 2^64
}

CBenchSum CBenchSum::DividedBy(uint32_t divisor) const {
  if (divisor == 0) return CBenchSum();
  BigNum dividend;
  BigNum quotient;
  BigNum remainder;
  BigNum divisorValue;
  LoadWords(&dividend, m_low, m_high);
  LoadWords(&divisorValue, divisor, 0);
  bn_divmod(&quotient, &remainder, &dividend, &divisorValue);
  return ReadLow64(&quotient);
}
