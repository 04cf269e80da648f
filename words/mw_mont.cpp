#include "words/mw_mont.h"

#include <atomic>

#include "words/mw_multiword.h"

namespace {

std::atomic<int>& FamilyInForce() {
  static std::atomic<int> family{mw_kernel_family_default()};
  return family;
}

// -m0^-1 mod 2^64 for odd m0: Newton's iteration doubles the correct low
// bits of an inverse each step (x = m0 is right to 3 bits, since m0 x m0 = 1
// mod 8), so five steps reach 96.
uint64_t NegativeInverse(uint64_t m0) {
  uint64_t x = m0;
  for (int i = 0; i < 5; ++i) x *= 2 - m0 * x;
  return 0 - x;
}

// x = 2x mod m for x < m (n words), without a branch on the outcome.
void DoubleMod(uint64_t* x, const uint64_t* m, int n) {
  uint64_t doubled[MW_MAX_WORDS];
  uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    doubled[i] = (x[i] << 1) | carry;
    carry = x[i] >> 63;
  }
  const uint64_t borrow = mw_sub(x, doubled, m, n);
  // Keep the doubled value when it is below m: no carry out, and a borrow.
  const uint64_t keep = 0 - (borrow & ~carry & 1);
  for (int i = 0; i < n; ++i) x[i] = (doubled[i] & keep) | (x[i] & ~keep);
}

void Copy(uint64_t* r, const uint64_t* a, int n) {
  for (int i = 0; i < n; ++i) r[i] = a[i];
}

}  // namespace

MwKernelFamily mw_mont_set_kernel_family(MwKernelFamily family) {
  const MwKernelFamily before = mw_mont_kernel_family();
  if (mw_kernel_family_available(family)) FamilyInForce().store(family, std::memory_order_relaxed);
  return before;
}

MwKernelFamily mw_mont_kernel_family() {
  return MwKernelFamily(FamilyInForce().load(std::memory_order_relaxed));
}

void mw_mont_init(MwMont* ctx, const uint64_t* m, int words) {
  while (words > 1 && m[words - 1] == 0) --words;
  const int n = words;
  ctx->words = n;
  Copy(ctx->m, m, n);
  ctx->minv = NegativeInverse(m[0]);
  ctx->kernels = mw_kernels(mw_mont_kernel_family(), n);

  // R mod m: start below m at 2^(bits - 1) (m is odd and above it) and
  // double up to 2^(64N).
  int bits = 64 * (n - 1);
  for (uint64_t top = m[n - 1]; top != 0; top >>= 1) ++bits;
  uint64_t* x = ctx->one;
  for (int i = 0; i < n; ++i) x[i] = 0;
  x[(bits - 1) / 64] = uint64_t(1) << ((bits - 1) % 64);
  for (int i = bits - 1; i < 64 * n; ++i) DoubleMod(x, ctx->m, n);

  // R^2 mod m is the Montgomery form of R = 2^(64N) = (2^N)^64: double R
  // mod m N more times (the form of 2^N), then square six times.
  uint64_t* y = ctx->r2;
  Copy(y, x, n);
  for (int i = 0; i < n; ++i) DoubleMod(y, ctx->m, n);
  for (int i = 0; i < 6; ++i) mw_mont_sqr(ctx, y, y);
}

void mw_mont_mul(const MwMont* ctx, uint64_t* r, const uint64_t* a, const uint64_t* b) {
  ctx->kernels->montMul(r, a, b, ctx->m, ctx->minv);
}

void mw_mont_sqr(const MwMont* ctx, uint64_t* r, const uint64_t* a) {
  ctx->kernels->montSqr(r, a, ctx->m, ctx->minv);
}

void mw_mont_to(const MwMont* ctx, uint64_t* r, const uint64_t* a) {
  mw_mont_mul(ctx, r, a, ctx->r2);
}

void mw_mont_from(const MwMont* ctx, uint64_t* r, const uint64_t* a) {
  uint64_t t[2 * MW_MAX_WORDS];
  const int n = ctx->words;
  for (int i = 0; i < n; ++i) {
    t[i] = a[i];
    t[n + i] = 0;
  }
  ctx->kernels->redc(r, t, ctx->m, ctx->minv);
}

void mw_mont_pow(const MwMont* ctx, uint64_t* r, const uint64_t* a, const uint64_t* e, int ebits) {
  ctx->kernels->pow(r, a, e, ebits, ctx->m, ctx->minv, ctx->one);
}

void mw_mont_pow2(const MwMont* ctx, uint64_t* r, const uint64_t* e, int ebits) {
  ctx->kernels->pow2(r, e, ebits, ctx->m, ctx->minv, ctx->one);
}
