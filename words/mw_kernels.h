// The fixed-size word kernels under the Montgomery arithmetic: for every
// word count 1 .. MW_MAX_WORDS a full product, a full square and a
// Montgomery reduction, fused products and the powers on them.
//
// The families compute the same values, one file each:
//   - MW_KERNELS_PORTABLE (mw_kernels_portable.cpp): column order (each
//     column of partial products summed in a three-word accumulator before
//     its word is written), unsigned __int128 products in plain C++;
//   - MW_KERNELS_X86_64 (mw_kernels_x86_64.cpp): the same columns with one
//     multiply and three adds of inline assembly per partial product (any
//     x86-64 processor), where g++'s code for the carry chains of the
//     portable form is poor;
//   - MW_KERNELS_X86_64_ADX (mw_kernels_adx.cpp): processors with BMI2 and
//     ADX: the reduction at 4, 8, 12 and 16 words by rows of mulx with two
//     carry chains (adcx, adox), the x86-64 kernels elsewhere.
// Two families are batch families: the search tests its candidates above
// the exact bound eight at a time on the batch arithmetic (batch/), and
// takes every kernel of one number at a time from the family each builds on:
//   - MW_KERNELS_IFMA: processors with AVX-512 IFMA; on x86-64-adx;
//   - MW_KERNELS_IFMA_EMULATED: the same batch algorithm on a scalar
//     emulation of the IFMA instructions, any processor (a correctness
//     path, never chosen unless asked for); on x86-64.
// mw_kernels_dispatch.cpp holds the list of families: which runs here, which
// is preferred, their names.
#pragma once

#include <cstdint>

#include "words/batch/wb_backend.h"
#include "words/mw_words.h"

// The values are stable (tests derive seeds from them); a new family takes
// the next value before MW_KERNEL_FAMILY_COUNT.
enum MwKernelFamily {
  MW_KERNELS_PORTABLE = 0,
  MW_KERNELS_X86_64 = 1,
  MW_KERNELS_X86_64_ADX = 2,
  MW_KERNELS_IFMA = 3,
  MW_KERNELS_IFMA_EMULATED = 4,
  MW_KERNEL_FAMILY_COUNT
};

struct MwKernels {
  // t = a x b: t has 2N words, a and b N words; t MUST NOT overlap a or b.
  void (*mul)(uint64_t* t, const uint64_t* a, const uint64_t* b);
  // t = a^2: t has 2N words, a N words; t MUST NOT overlap a.
  void (*sqr)(uint64_t* t, const uint64_t* a);
  // r = t / 2^(64N) mod m, fully reduced (0 <= r < m), for t < m x 2^(64N):
  // t has 2N words, m N words (odd), minv = -m^-1 mod 2^64. r MAY be t
  // (its low words) but MUST NOT overlap m.
  void (*redc)(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv);
  // r = a x b / 2^(64N) mod m and r = a^2 / 2^(64N) mod m for a, b < m
  // (the product, then the reduction); r MAY be a or b.
  void (*montMul)(uint64_t* r, const uint64_t* a, const uint64_t* b, const uint64_t* m,
                  uint64_t minv);
  void (*montSqr)(uint64_t* r, const uint64_t* a, const uint64_t* m, uint64_t minv);
  // r = a^e and r = 2^e in Montgomery form (see mw_mont_pow, mw_mont_pow2);
  // one = 2^(64N) mod m. r MAY be a.
  void (*pow)(uint64_t* r, const uint64_t* a, const uint64_t* e, int ebits, const uint64_t* m,
              uint64_t minv, const uint64_t* one);
  void (*pow2)(uint64_t* r, const uint64_t* e, int ebits, const uint64_t* m, uint64_t minv,
               const uint64_t* one);
};

// 1 when the family runs on this machine (and this build).
int mw_kernel_family_available(MwKernelFamily family);

// The fastest family available here.
MwKernelFamily mw_kernel_family_fastest();

// The default of new contexts: the family that the environment variable
// ZENTROVAR_KERNEL names (as mw_kernel_family_from_name reads it) when it
// runs here, else the fastest. The variable is read once, at the first call.
MwKernelFamily mw_kernel_family_default();

// The family's name, as the records of a run spell it: "portable", "x86-64",
// "x86-64-adx", "ifma", "ifma-emulated" (a static string; "?" for a value
// outside the enum).
const char* mw_kernel_family_name(MwKernelFamily family);

// The family of a name: its own, or the short one of the command lines
// ("x86" for x86-64, "adx" for x86-64-adx). 0 when no family has it.
int mw_kernel_family_from_name(const char* name, MwKernelFamily* family);

// 1 for a batch family, with *backEnd its batch arithmetic's back end; 0
// for the others (*backEnd untouched).
int mw_kernel_family_batch(MwKernelFamily family, WbBackEnd* backEnd);

// The kernels of `words` words (1 <= words <= MW_MAX_WORDS) of an available
// family. The result lives as long as the program.
const MwKernels* mw_kernels(MwKernelFamily family, int words);
