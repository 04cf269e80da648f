// The kernels of one vector back end at one digit count, under the batch
// functions (wb_batch.h). Internal to words/batch/.
//
// An operand is the first N rows of a WbNumbers (digit j of lane l at
// [8j + l]), an exponent the rows of a WbExponents; both 64-byte aligned. A
// lane mask has bit l for lane l.
#pragma once

#include <cstdint>

#include "words/batch/wb_backend.h"
#include "words/batch/wb_batch.h"

struct WbKernels {
  int digits;  // N
  // r = a b / R mod m, below 2m, for a and b below 4m. r MAY be a or b.
  void (*mul)(uint64_t* r, const uint64_t* a, const uint64_t* b, const WbContext* ctx);
  // r = a^2 / R mod m, doubled in the lanes of the mask `doubled`: below 2m
  // (4m where doubled), for a below 4m. r MAY be a.
  void (*sqr)(uint64_t* r, const uint64_t* a, unsigned doubled, const WbContext* ctx);
  // r = the digits of acc[0] + acc[1] 2^52 + ... + acc[N-1] 2^(52(N-1)),
  // for N accumulators below 2^63 whose value is below 2^(52N). r MAY be
  // acc.
  void (*normalize)(uint64_t* r, const uint64_t* acc);
  // r = a + b, for digits below 2^52 and sums below 2^(52N). r MAY be a or b.
  void (*add)(uint64_t* r, const uint64_t* a, const uint64_t* b);
  // r = a - b mod m, below 4m, for a below 2m and b below 2m (b below 4m
  // when not twice); twice subtracts 2b. r MAY be a or b.
  void (*sub)(uint64_t* r, const uint64_t* a, const uint64_t* b, int twice, const WbContext* ctx);
  // r = base^e and r = 2^e (see wb_pow and wb_pow2): e holds the exponents'
  // words, masked above ebits; table is a WbWorkspace's. r MAY be base.
  void (*pow)(uint64_t* r, const uint64_t* base, const uint64_t* e, int ebits, const WbContext* ctx,
              uint64_t* table);
  void (*pow2)(uint64_t* r, const uint64_t* e, int ebits, const WbContext* ctx);
  // pow2 of two batches of this digit count at once, to ebits bits of both
  // exponents, their steps interleaved; null at the digit counts where two
  // batches' accumulators do not fit the registers (15 and 20).
  void (*pow2Pair)(uint64_t* r0, const uint64_t* e0, const WbContext* c0, uint64_t* r1,
                   const uint64_t* e1, const WbContext* c1, int ebits);
  // The end of the strong tests from x = a^d in Montgomery form (below 4m,
  // d and s of ctx): the mask of the lanes where x is 1 or -1 mod m, or
  // becomes -1 by fewer than s squarings. x is changed.
  unsigned (*strongFinish)(uint64_t* x, const WbContext* ctx);
  // The strong Lucas test of the moduli with P = 1 and each lane's Q: q
  // null where Q = -1 in every lane, else three WbNumbers in a row, the
  // Montgomery forms (below 2m) of P' = 1/Q - 2, Q and D = 1 - 4Q, Q prime
  // to m; e holds the odd parts of m + 1 and s[l] their factors 2
  // (m + 1 = e 2^s); the mask of the lanes that pass.
  unsigned (*lucas)(const uint64_t* q, const uint64_t* e, int ebits, const uint64_t* s,
                    const WbContext* ctx);
};

// The kernels of `digits` digits (5, 10, 15 or 20) of each back end: the
// emulation runs on any processor; the IFMA kernels are null in a build
// without them and MUST only be called where the processor runs them (see
// wb_backend_available).
const WbKernels* wb_kernels_emulated(int digits);
const WbKernels* wb_kernels_ifma(int digits);

// The kernels of `digits` digits of an available back end.
const WbKernels* wb_kernels(WbBackEnd backEnd, int digits);
