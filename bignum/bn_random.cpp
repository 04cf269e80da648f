// The default random source and random values.
#include "bignum/bn_random.h"

#include <cstdint>

#include "bignum/bn_limbs.h"

namespace {

// Each thread has its own generator state, so no lock is needed and every
// thread replays the same sequence from its start.
thread_local uint32_t t_generatorState = 1;

int draw15() {
  t_generatorState = t_generatorState * 214013u + 2531011u;
  return int((t_generatorState >> 16) & 0x7FFFu);
}

}  // namespace

int bn_rand16(void* /*data*/) {
  int first = draw15();
  return first ^ draw15();
}

BigNum* bn_random_bits(BigNum* x, int bits, BnRandomSource source, void* data) {
  if (source == nullptr) source = bn_rand16;
  x->sign = 1;
  if (bits == 0) {
    bn_set_zero(x);
    return x;
  }
  const int whole = bits / 16;
  const int part = bits % 16;
  int written = 0;
  for (; written < whole; ++written) x->limbs[written] = uint16_t(source(data));
  if (part != 0) {
    x->limbs[written++] = uint16_t(unsigned(source(data)) & ((1u << part) - 1u));
  }
  x->count = written;
  bn_normalise(x);
  if (!bn_is_zero(x) && (source(data) & 1) == 0) x->sign = 0;
  return x;
}
