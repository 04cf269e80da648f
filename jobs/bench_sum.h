// The benchmark's unsigned 64-bit sums of test times and calculation counts.
#pragma once

#include <cstdint>

// An unsigned 64-bit value held in two 32-bit words, with arithmetic modulo
// 2^64. The benchmark job keeps its sums in it; the additions and divisions
// go through BigNum values loaded and read back byte by byte.
class CBenchSum {
 public:
  CBenchSum() = default;
  CBenchSum(uint32_t low, uint32_t high) : m_low(low), m_high(high) {}

  // value = (value + addend) modulo 2^64.
  void Add(uint32_t addend);

  // floor(value / divisor). A divisor of 0 gives 0.
  CBenchSum DividedBy(uint32_t divisor) const;

  uint32_t Low() const { return m_low; }
  uint32_t High() const { return m_high; }

 private:
  uint32_t m_low = 0;
  uint32_t m_high = 0;
};
