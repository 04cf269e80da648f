#include "engine/sieve_product.h"

#include "bignum/bignum.h"

namespace {

// The next candidate after q: q + 2 when q is odd, else q + 1 (2 -> 3 -> 5).
void StepCandidate(BigNum* q) {
  bn_add(q, q, (q->limbs[0] & 1) ? &BN_TWO : &BN_ONE);
}

}  // namespace

void MakeSieveProduct(BigNum* out, int maxBits) {
  BigNum product;
  BigNum q;
  bn_set_u16(&product, 1);
  bn_set_u16(&q, 2);
  bn_set_u16(out, 1);
  while (bn_bit_length(&product) <= maxBits) {
    bn_copy(out, &product);
    while (!bn_is_probable_prime(&q, 6)) StepCandidate(&q);
    bn_mul(&product, out, &q);
    StepCandidate(&q);
  }
}
