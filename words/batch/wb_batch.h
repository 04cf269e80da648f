// Montgomery arithmetic on eight independent odd moduli at once, for the
// search's candidates: lane l of every operand belongs to modulus l, and one
// call does the same step on all eight.
//
// Representation. A number is held in radix 2^52, word-sliced: digit j of
// the eight numbers sits in one row of eight 64-bit words (WbNumbers), so
// that a vector register holds digit j of every lane. A batch has N = 5, 10,
// 15 or 20 digits (moduli of up to 4, 8, 12 or 16 words: 256 to 1024 bits),
// and R = 2^(52N). Every modulus m MUST be odd, at least 3 and below
// 2^(52N - 4) (so 16m <= R): then a Montgomery product of two values below
// 4m is below 2m, and no product ever subtracts m. Values in Montgomery form
// are therefore only "almost reduced": below 2m, or below 4m after a
// doubling, with every digit below 2^52. The lanes of one batch MAY hold
// moduli of different sizes within the digit count.
//
// Lanes. A batch is made for 1 to 8 moduli; the lanes after them are padding
// and repeat lane 0 (its modulus, its operands), so that they compute
// something harmless; their results are never written and their bits in
// the masks returned are 0.
//
// Outside values are plain arrays of 64-bit words, least significant first.
// Not constant time: the power's table is read by the exponents' windows,
// and the loops end on public sizes.
//
// The functions take no lock and allocate nothing; a context is read-only
// once made and MAY be shared by threads. The arithmetic runs on the back
// end the context was made for (wb_backend.h).
#pragma once

#include <cstdint>

#include "words/batch/wb_backend.h"

constexpr int WB_LANES = 8;
constexpr int WB_DIGIT_BITS = 52;
constexpr int WB_MAX_DIGITS = 20;
constexpr int WB_MAX_WORDS = 16;   // words of a modulus, an operand or an exponent
constexpr int WB_WINDOW_BITS = 5;  // the power's fixed window

// Eight numbers of up to WB_MAX_DIGITS digits: digit j of lane l is
// digit[j][l]. Only the first N rows are used.
struct alignas(64) WbNumbers {
  uint64_t digit[WB_MAX_DIGITS][WB_LANES];
};

// Eight exponents of up to WB_MAX_WORDS 64-bit words: word i of lane l is
// word[i][l].
struct alignas(64) WbExponents {
  uint64_t word[WB_MAX_WORDS][WB_LANES];
};

// Scratch of the power: its table of 2^WB_WINDOW_BITS entries.
struct alignas(64) WbWorkspace {
  uint64_t table[(1 << WB_WINDOW_BITS) * WB_MAX_DIGITS * WB_LANES];
};

struct WbKernels;

// The eight moduli and what the arithmetic and the strong tests need of them.
struct alignas(64) WbContext {
  WbNumbers m;    // the moduli
  WbNumbers one;  // R mod m: 1 in Montgomery form, below m
  WbNumbers r2;   // R^2 mod m, below 2m: converts into Montgomery form
  // The values below 4m that are 1 and -1 mod m in Montgomery form:
  // one + k m and m - one + k m for k = 0 .. 3.
  WbNumbers oneForms[4];
  WbNumbers minusOneForms[4];
  WbExponents d;          // m - 1 = d x 2^s, d odd
  uint64_t s[WB_LANES];   // s of each lane
  uint64_t k0[WB_LANES];  // -m^-1 mod 2^52
  int dBits;              // the bit length of the longest d
  int digits;             // N
  int words;              // the words of the moduli and operands
  int count;              // the lanes in use: 1 .. WB_LANES
  const WbKernels* kernels;
};

// The digit count for numbers of `words` words (1 .. WB_MAX_WORDS): 5, 10,
// 15 or 20.
int wb_digits_for_words(int words);

// Makes ctx for moduli[0 .. count - 1] (1 <= count <= WB_LANES), each of
// `words` words (1 <= words <= WB_MAX_WORDS; the top words MAY be zero; see
// the head of this file for what a modulus MUST be), on an available back
// end.
void wb_init(WbContext* ctx, const uint64_t* const* moduli, int count, int words,
             WbBackEnd backEnd);
// The same without R^2 mod m (a power of about log2(52N) squarings): a
// context only for wb_pow2, wb_strong_test_base2 and wb_mul/wb_sqr of
// values already in Montgomery form; its r2 is not set, so wb_to_mont,
// wb_strong_test and wb_strong_lucas_test MUST NOT be used with it.
void wb_init_base2(WbContext* ctx, const uint64_t* const* moduli, int count, int words,
                   WbBackEnd backEnd);

// In the functions below an operand or result is a WbNumbers of ctx's digit
// count; "values" are ctx->count arrays of ctx->words words, one a lane.

// r = the Montgomery forms of values, each below its lane's modulus.
void wb_to_mont(const WbContext* ctx, WbNumbers* r, const uint64_t* const* values);
// values = the plain residues of the Montgomery forms x, fully reduced
// (below m). The arrays MUST NOT overlap x.
void wb_from_mont(const WbContext* ctx, uint64_t* const* values, const WbNumbers* x);

// r = a b / R mod m and r = a^2 / R mod m, below 2m, for a and b below 4m.
// r MAY be a or b.
void wb_mul(const WbContext* ctx, WbNumbers* r, const WbNumbers* a, const WbNumbers* b);
void wb_sqr(const WbContext* ctx, WbNumbers* r, const WbNumbers* a);

// r = base^e in Montgomery form (base in Montgomery form, below 4m), below
// 2m, by a fixed window of WB_WINDOW_BITS bits, each lane with its own
// exponent: exponents are ctx->count arrays of (ebits + 63) / 64 words
// (0 <= ebits <= 64 WB_MAX_WORDS; bits from ebits up are not read). e = 0
// gives one. r MAY be base.
void wb_pow(const WbContext* ctx, WbNumbers* r, const WbNumbers* base,
            const uint64_t* const* exponents, int ebits, WbWorkspace* work);
// r = 2^e in Montgomery form, below 4m: a squaring per bit with the doubling
// folded into it, no table. exponents as for wb_pow.
void wb_pow2(const WbContext* ctx, WbNumbers* r, const uint64_t* const* exponents, int ebits);

// The strong (Miller-Rabin) tests of the moduli themselves, n = m: bit l of
// the result is set when lane l's modulus passes. Only the lanes in use can
// be set.
// - to base 2, by wb_pow2 (the checks accept every form of 1 and -1 below
//   4m);
// - to the bases[0 .. ctx->count - 1], each of ctx->words words and from
//   1 to its lane's modulus - 1.
unsigned wb_strong_test_base2(const WbContext* ctx);
unsigned wb_strong_test(const WbContext* ctx, const uint64_t* const* bases, WbWorkspace* work);
// wb_strong_test_base2 of two contexts, pass[0] for ctx0 and pass[1] for
// ctx1: at once, their steps interleaved, where both have the same digit
// count and back end and that count is 5 or 10 (256 and 512 bits: about
// 10 % faster than one after the other); one after the other otherwise.
void wb_strong_test_base2_pair(const WbContext* ctx0, const WbContext* ctx1, unsigned* pass);

// The strong Lucas test of the moduli themselves with P = 1 and the Q of
// each lane, q[0 .. ctx->count - 1]: bit l of the result is set when
// U_d = 0 or V_(d 2^r) = 0 mod lane l's modulus n for some 0 <= r < s,
// n + 1 = d 2^s, d odd. Each Q MUST be Selfridge's for its modulus (D =
// 1 - 4Q with Jacobi symbol (D/n) = -1; see mw_selfridge_q in
// words/mw_lucas.h), so D is prime to n. With the strong test to base 2 it
// is the Baillie-PSW test. Only the lanes in use can be set. Two products a
// bit in every batch (no powers of Q: see the kernel); a batch whose every
// Q is -1 (D = 5) needs no inverse of Q.
unsigned wb_strong_lucas_test(const WbContext* ctx, const int64_t* q);
