// The one place that asks the processor and the system whether the IFMA
// kernels run here.
#include "words/batch/wb_backend.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "words/batch/wb_kernels.h"

namespace {

// AVX-512F and AVX-512 IFMA (leaf 7, sub-leaf 0, EBX), and a system that
// saves their state on a context switch: OSXSAVE set (leaf 1, ECX) and XCR0
// with the SSE, AVX, opmask and both upper zmm state bits (1, 2, 5, 6, 7).
// cpuid answers before any constructor has run; the answer is read once.
bool ProcessorRunsIfma() {
#if defined(__x86_64__)
  static const bool runs = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0) return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    constexpr unsigned kZmmState = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    if ((xcr0Low & kZmmState) != kZmmState) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512IFMA) != 0;
  }();
  return runs;
#else
  return false;
#endif
}

}  // namespace

int wb_backend_available(WbBackEnd backEnd) {
  switch (backEnd) {
    case WB_BACKEND_EMULATED:
      return 1;
    case WB_BACKEND_IFMA:
      // The check first: nothing of the IFMA file runs before it.
      return ProcessorRunsIfma() && wb_kernels_ifma(5) != nullptr ? 1 : 0;
  }
  return 0;
}

const char* wb_backend_name(WbBackEnd backEnd) {
  switch (backEnd) {
    case WB_BACKEND_EMULATED:
      return "ifma-emulated";
    case WB_BACKEND_IFMA:
      return "ifma";
  }
  return "?";
}

const WbKernels* wb_kernels(WbBackEnd backEnd, int digits) {
  return backEnd == WB_BACKEND_IFMA ? wb_kernels_ifma(digits) : wb_kernels_emulated(digits);
}
