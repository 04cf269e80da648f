// The BigNum record: constants, setters, copy, comparison, bit and byte access.
#include "bignum/bn_record.h"

#include <cstdlib>
#include <cstring>

#include "bignum/bn_limbs.h"

// Works straight on the sign, count and limbs fields and allocates nothing. Both comparisons end
// in bn_limbs_compare, and the setters and the copy leave stale limbs above the new count.
const BigNum BN_ZERO = {1, 1, {0}};
const BigNum BN_ONE = {1, 1, {1}};
const BigNum BN_TWO = {1, 1, {2}};

BigNum* bn_set_u16(BigNum* x, uint16_t v) {
  x->sign = 1;
  x->count = 1;
  x->limbs[0] = v;
  return x;
}

BigNum* bn_set_u32(BigNum* x, uint32_t v) {
  x->sign = 1;
  x->limbs[0] = uint16_t(v);
  x->limbs[1] = uint16_t(v >> 16);
  x->count = x->limbs[1] != 0 ? 2 : 1;
  return x;
}

void bn_copy(BigNum* dst, const BigNum* src) {
  if (dst == src) return;
  dst->sign = src->sign;
  dst->count = src->count;
  std::memcpy(dst->limbs, src->limbs, sizeof(uint16_t) * size_t(src->count));
}

int bn_compare(const BigNum* a, const BigNum* b) {
  // Zero is never negative in normal form, so differing signs settle the order without reading a
  // limb.
  if (a->sign != b->sign) return a->sign ? 1 : -1;
  int byMagnitude = bn_compare_abs(a, b);
  // Two negative values: the larger magnitude is the smaller value.
  return a->sign ? byMagnitude : -byMagnitude;
}

int bn_compare_abs(const BigNum* a, const BigNum* b) {
  return bn_limbs_compare(a->limbs, a->count, b->limbs, b->count);
}

int bn_bit_length(const BigNum* x) {
  uint32_t top = x->limbs[x->count - 1];
  // Starting at 1 covers a zero limb; a top limb of 0x0105 stays non-zero through eight shifts,
  // giving 9.
  int bits = 1;
  while (top >>= 1) ++bits;
  return 16 * (x->count - 1) + bits;
}

uint8_t bn_get_byte(const BigNum* x, int i) {
  if (i < 0 || i / 2 >= x->count) return 0;
  uint16_t limb = x->limbs[i / 2];
  return uint8_t(i % 2 ? limb >> 8 : limb);
}

BigNum* bn_set_byte(BigNum* x, unsigned i, uint8_t v) {
  // Byte 259 lands in limb 129 % 128 = 1, high half. Limbs between the old count and L may hold
  // leftovers, so they are zeroed before count grows over them.
  int L = int((i / 2) % BN_MAX_LIMBS);
  while (x->count <= L) x->limbs[x->count++] = 0;
  uint16_t limb = x->limbs[L];
  if (i % 2)
    limb = uint16_t((limb & 0x00FFu) | (uint32_t(v) << 8));
  else
    limb = uint16_t((limb & 0xFF00u) | v);
  x->limbs[L] = limb;
  while (x->count > 1 && x->limbs[x->count - 1] == 0) --x->count;
  return x;
}

void bn_free(void* block) { std::free(block); }
