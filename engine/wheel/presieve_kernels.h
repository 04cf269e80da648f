// The pre-sieve's combination of its patterns: a run of bytes, each the AND
// of the bytes at the same place in several sources, by the widest vectors
// the processor has (AVX-512, AVX2), chosen at run time, or portably.
#pragma once

#include <cstdint>

// The most sources a kernel takes.
constexpr int PRESIEVE_MOST_SOURCES = 16;

// dst[i] = src[0][i] & src[1][i] & ... & src[n - 1][i] for i below bytes;
// 1 <= n <= PRESIEVE_MOST_SOURCES, any alignment; dst MUST NOT overlap a
// source.
using PresieveCombineKernel = void (*)(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes);

void PresieveCombinePortable(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes);
void PresieveCombineAvx2(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes);
void PresieveCombineAvx512(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes);

// Whether the processor (and the system) runs the AVX2 and the AVX-512
// (foundation) kernels.
bool PresieveAvx2Available();
bool PresieveAvx512Available();

// The widest kernel the processor runs, chosen once.
PresieveCombineKernel PresieveCombine();
