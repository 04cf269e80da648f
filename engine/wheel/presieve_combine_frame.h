// The loop that the vector kernels of the pre-sieve's combination share
// (presieve_kernels.h): each kernel's file is built with its own
// instructions and instantiates it with its vector type, so the loop is
// written once and each instance compiles to that file's instructions.
#pragma once

#include <cstdint>

#include "engine/wheel/presieve_kernels.h"

// Vector MUST provide, for a vector of Vector::BYTES bytes:
//   Type Load(const uint8_t* at)              (any alignment)
//   Type And(Type a, Type b)                  a AND b
//   Type And3(Type a, Type b, Type c)         a AND b AND c
//   void Store(uint8_t* at, Type v)           (any alignment)
// Same contract as PresieveCombineKernel. Two vectors at a time, so their
// loads and ANDs overlap; two sources a step (And3); the tail by the
// portable kernel.
template <typename Vector>
inline void PresieveCombineVectors(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes) {
  constexpr uint32_t W = Vector::BYTES;
  uint32_t i = 0;
  for (; i + 2 * W <= bytes; i += 2 * W) {
    auto a = Vector::Load(src[0] + i);
    auto b = Vector::Load(src[0] + i + W);
    int k = 1;
    for (; k + 2 <= n; k += 2) {
      a = Vector::And3(a, Vector::Load(src[k] + i), Vector::Load(src[k + 1] + i));
      b = Vector::And3(b, Vector::Load(src[k] + i + W), Vector::Load(src[k + 1] + i + W));
    }
    if (k < n) {
      a = Vector::And(a, Vector::Load(src[k] + i));
      b = Vector::And(b, Vector::Load(src[k] + i + W));
    }
    Vector::Store(dst + i, a);
    Vector::Store(dst + i + W, b);
  }
  if (i < bytes) {
    const uint8_t* rest[PRESIEVE_MOST_SOURCES];
    for (int k = 0; k < n; ++k) rest[k] = src[k] + i;
    PresieveCombinePortable(dst + i, rest, n, bytes - i);
  }
}
