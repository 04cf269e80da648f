// Random limbs: the default per-thread generator and random values.
#pragma once

#include "bignum/bn_record.h"

// A source of random limbs: the low 16 bits of the result are the bits of one
// limb (and bit 0 decides a sign). data is passed through from the caller.
typedef int (*BnRandomSource)(void* data);

// The default source: two draws of the calling thread's linear congruential
// generator (S = S x 214013 + 2531011 mod 2^32, yielding (S >> 16) & 0x7FFF),
// XOR-ed; bit 15 is always 0. Each thread's state starts at 1 at its first
// draw and is never reseeded, so every thread draws the same sequence.
// data is not read. No lock is taken.
int bn_rand16(void* data);

// x = a random value of at most bits bits (bits >= 0) with a random sign:
// one source call per whole limb from the lowest, one more masked to the
// remaining bits, and one more for the sign unless the value is zero.
// A null source means bn_rand16. Returns x.
BigNum* bn_random_bits(BigNum* x, int bits, BnRandomSource source, void* data);
