// The primitives of the x86-64 family: the column kernels' multiply and
// adds as inline assembly, which any x86-64 processor runs (g++'s code for
// the carry chains of the portable form is poor). The ADX family takes its
// products and its final subtractions from here too. Internal to words/, in
// an unnamed namespace like mw_kernels_columns.h (see there why).
#pragma once

#if defined(__x86_64__)

#include <x86intrin.h>

#include <cstdint>

#include "words/mw_kernels_columns.h"

namespace {

struct X86Ops {
  using Products = X86Ops;
  static inline void MulAdd(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t a, uint64_t b) {
    uint64_t hi;
    __asm__("mulq %[b]\n\t"
            "addq %%rax, %[c0]\n\t"
            "adcq %%rdx, %[c1]\n\t"
            "adcq $0, %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), "+a"(a), "=d"(hi)
            : [b] "rm"(b)
            : "cc");
  }
  static inline void AddWord(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t w) {
    __asm__("addq %[w], %[c0]\n\t"
            "adcq $0, %[c1]\n\t"
            "adcq $0, %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2)
            : [w] "rm"(w)
            : "cc");
  }
  static inline void AddTwice(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t x0, uint64_t x1,
                              uint64_t x2) {
    __asm__("addq %[x0], %[x0]\n\t"
            "adcq %[x1], %[x1]\n\t"
            "adcq %[x2], %[x2]\n\t"
            "addq %[x0], %[c0]\n\t"
            "adcq %[x1], %[c1]\n\t"
            "adcq %[x2], %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), [x0] "+r"(x0), [x1] "+r"(x1),
              [x2] "+r"(x2)
            :
            : "cc");
  }
  static inline uint64_t Sub(uint64_t* r, const uint64_t* m, int n) {
    unsigned char borrow = 0;
    for (int i = 0; i < n; ++i) {
      unsigned long long d;
      borrow = _subborrow_u64(borrow, r[i], m[i], &d);
      r[i] = d;
    }
    return borrow;
  }
  template <int N>
  static ZV_INLINE void Redc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
    ColumnRedc<N, X86Ops>(r, t, m, minv);
  }
};

}  // namespace

#endif
