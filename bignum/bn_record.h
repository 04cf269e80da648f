// The BigNum record: a signed integer of up to 2048 bits in a fixed-size
// value, and the operations that set, copy, compare and address it.
#pragma once

#include <cstdint>

constexpr int BN_MAX_LIMBS = 128;

// A signed integer: sign, limb count and 128 sixteen-bit limbs in base 65536,
// least significant first, so magnitudes stay below 2^2048.
//
// Normal form, left by every bn_ operation whose inputs are in normal form:
//   - 1 <= count <= BN_MAX_LIMBS;
//   - limbs[count-1] != 0, except for the value zero;
//   - zero is count 1, limbs[0] 0, sign 1: there is no negative zero.
// sign is 1 for zero and positive values, 0 for negative ones; no other value
// is ever written. Limbs at index count and above are not part of the value
// and may hold anything. Comparison and bit length read count first and rely
// on the second rule.
//
// No capacity is checked anywhere: every caller keeps every result within
// BN_MAX_LIMBS limbs (the engine keeps product operands below 2^1024).
struct BigNum {
  int32_t sign;
  int32_t count;
  uint16_t limbs[BN_MAX_LIMBS];
};

// Read-only constants 0, 1 and 2 in normal form.
extern const BigNum BN_ZERO;
extern const BigNum BN_ONE;
extern const BigNum BN_TWO;

// Result codes of bn_from_decimal.
enum { BN_OK = 0, BN_ERR_MEMORY = 1, BN_ERR_RANGE = 2 };

// x = v (count 1, sign 1). Returns x.
BigNum* bn_set_u16(BigNum* x, uint16_t v);

// x = v: one limb when v < 65536, else two; sign 1. Returns x.
BigNum* bn_set_u32(BigNum* x, uint32_t v);

// dst = src (sign, count and the used limbs). dst MAY be src: nothing happens.
void bn_copy(BigNum* dst, const BigNum* src);

// Signed comparison: negative when a < b, 0 when equal, positive when a > b.
// Only the sign of the result counts (it may be the difference of the limb
// counts). Two negative values are ordered numerically too (the larger
// magnitude is the smaller value), though no caller relies on it.
int bn_compare(const BigNum* a, const BigNum* b);

// The same comparison of the magnitudes; the signs are ignored.
int bn_compare_abs(const BigNum* a, const BigNum* b);

// Number of bits up to and including the highest set bit of the magnitude;
// 1 for zero.
int bn_bit_length(const BigNum* x);

// Byte i of the magnitude (byte 0 least significant); 0 beyond count and for
// a negative i.
uint8_t bn_get_byte(const BigNum* x, int i);

// Replaces byte i of the magnitude by v, extending x with zero limbs as
// needed, and re-normalises; the sign is kept. i is taken modulo 256 (the
// 256 bytes of the record): byte 256 is byte 0 again. Returns x.
BigNum* bn_set_byte(BigNum* x, unsigned i, uint8_t v);

// Releases a block from bn_to_decimal or bn_mod_context_new; null is ignored.
void bn_free(void* block);
