// The portable family: the column kernels on unsigned __int128 products in
// plain C++.
#include "words/mw_kernels_families.h"
#include "words/mw_kernels_fused.h"

namespace {

struct PortableOps {
  using Products = PortableOps;
  // (c2, c1, c0) += a x b. The high word of a product is at most 2^64 - 2,
  // so adding the low word's carry to it cannot overflow.
  static inline void MulAdd(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t a, uint64_t b) {
    const Wide p = Wide(a) * b;
    const uint64_t lo = uint64_t(p);
    uint64_t hi = uint64_t(p >> 64);
    c0 += lo;
    hi += c0 < lo;
    c1 += hi;
    c2 += c1 < hi;
  }
  // (c2, c1, c0) += w.
  static inline void AddWord(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t w) {
    c0 += w;
    const uint64_t carry = c0 < w;
    c1 += carry;
    c2 += c1 < carry;
  }
  // (c2, c1, c0) += 2 x (x2, x1, x0); the doubled sum fits (see
  // mw_kernels_columns.h).
  static inline void AddTwice(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t x0, uint64_t x1,
                              uint64_t x2) {
    const uint64_t d2 = (x2 << 1) | (x1 >> 63);
    const uint64_t d1 = (x1 << 1) | (x0 >> 63);
    const uint64_t d0 = x0 << 1;
    const Wide low = Wide(c0) + d0;
    c0 = uint64_t(low);
    const Wide mid = Wide(c1) + d1 + uint64_t(low >> 64);
    c1 = uint64_t(mid);
    c2 += d2 + uint64_t(mid >> 64);
  }
  // r -= m over n words; returns the borrow (0 or 1).
  static inline uint64_t Sub(uint64_t* r, const uint64_t* m, int n) {
    uint64_t borrow = 0;
    for (int i = 0; i < n; ++i) {
      const Wide d = Wide(r[i]) - m[i] - borrow;
      r[i] = uint64_t(d);
      borrow = uint64_t(d >> 64) & 1;
    }
    return borrow;
  }
  template <int N>
  static ZV_INLINE void Redc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
    ColumnRedc<N, PortableOps>(r, t, m, minv);
  }
};

}  // namespace

const MwKernels* mw_kernels_portable(int words) { return &TableOf<PortableOps>()[words - 1]; }
