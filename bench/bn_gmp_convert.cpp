#include "bench/bn_gmp_convert.h"

void BnToMpz(mpz_t out, const BigNum* x) {
  // Limbs least significant first, each a native 16-bit word.
  mpz_import(out, size_t(x->count), -1, sizeof(uint16_t), 0, 0, x->limbs);
  if (x->sign == 0) mpz_neg(out, out);
}

void MpzToBn(BigNum* x, mpz_srcptr v) {
  size_t written = 0;
  mpz_export(x->limbs, &written, -1, sizeof(uint16_t), 0, 0, v);
  if (written == 0) x->limbs[0] = 0;
  x->count = written == 0 ? 1 : int32_t(written);
  x->sign = mpz_sgn(v) < 0 ? 0 : 1;
}
