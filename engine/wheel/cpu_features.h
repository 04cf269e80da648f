// What the processor at hand runs, for the sieve kernels chosen at run time
// (each chooser asks once and keeps its answer).
#pragma once

enum CpuFeature {
  CPU_POPCNT,
  CPU_AVX2,
  CPU_AVX512F,
  CPU_AVX512DQ,
  CPU_AVX512_VPOPCNTDQ,
};

// True when the processor runs feature's instructions and the operating
// system keeps their registers; false elsewhere, and off x86-64.
inline bool CpuHas(CpuFeature feature) {
#if defined(__x86_64__)
  __builtin_cpu_init();  // may be asked before constructors ran
  switch (feature) {
    case CPU_POPCNT:
      return __builtin_cpu_supports("popcnt");
    case CPU_AVX2:
      return __builtin_cpu_supports("avx2");
    case CPU_AVX512F:
      return __builtin_cpu_supports("avx512f");
    case CPU_AVX512DQ:
      return __builtin_cpu_supports("avx512dq");
    case CPU_AVX512_VPOPCNTDQ:
      return __builtin_cpu_supports("avx512vpopcntdq");
  }
#endif
  (void)feature;
  return false;
}
