// Montgomery arithmetic modulo an odd m of N = 1 .. MW_MAX_WORDS 64-bit
// words, R = 2^(64N). A residue x (0 <= x < m) is held in Montgomery form
// xR mod m, always fully reduced, in N words. The functions take no lock and
// allocate nothing; a context is read-only once made and MAY be shared by
// threads.
#pragma once

#include <cstdint>

#include "words/mw_kernels.h"
#include "words/mw_words.h"

struct MwMont {
  int words;                 // N: m's top word is not zero
  uint64_t minv;             // -m^-1 mod 2^64
  uint64_t m[MW_MAX_WORDS];  // the modulus, N words
  uint64_t one[MW_MAX_WORDS];  // R mod m: 1 in Montgomery form
  uint64_t r2[MW_MAX_WORDS];   // R^2 mod m: converts into Montgomery form
  const MwKernels* kernels;    // the kernels of N words
};

// Makes ctx for the modulus m of `words` words (the top words MAY be zero;
// the value MUST be odd and at least 3). Uses the kernel family in force
// (see mw_mont_set_kernel_family).
void mw_mont_init(MwMont* ctx, const uint64_t* m, int words);

// In the functions below every operand is N words, below m (Montgomery form
// unless said otherwise), and every result is fully reduced. r MAY be the
// same array as any operand.

// r = a x b / R mod m.
void mw_mont_mul(const MwMont* ctx, uint64_t* r, const uint64_t* a, const uint64_t* b);
// r = a^2 / R mod m (a dedicated squaring, then the reduction).
void mw_mont_sqr(const MwMont* ctx, uint64_t* r, const uint64_t* a);
// r = the Montgomery form of a (a plain residue below m).
void mw_mont_to(const MwMont* ctx, uint64_t* r, const uint64_t* a);
// r = the plain residue of the Montgomery form a.
void mw_mont_from(const MwMont* ctx, uint64_t* r, const uint64_t* a);
// r = a^e in Montgomery form (a in Montgomery form), by a sliding window
// over the ebits bits of e (e has (ebits + 63) / 64 words, ebits >= 0; the
// bits above ebits are not read). a^0 is one.
void mw_mont_pow(const MwMont* ctx, uint64_t* r, const uint64_t* a, const uint64_t* e, int ebits);
// r = 2^e in Montgomery form: left to right, a squaring per bit and a
// doubling (a shift and a subtraction) for every bit set, in place of the
// window's products.
void mw_mont_pow2(const MwMont* ctx, uint64_t* r, const uint64_t* e, int ebits);

// The kernel family that new contexts use, and that a search takes when it
// starts: by default mw_kernel_family_default(). Set it only while no other
// thread makes a context or starts a search (the command lines' --kernel,
// measurements, tests). Returns the family in force before; an unavailable
// family leaves it unchanged.
MwKernelFamily mw_mont_set_kernel_family(MwKernelFamily family);
MwKernelFamily mw_mont_kernel_family();
