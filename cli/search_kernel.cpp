#include "cli/search_kernel.h"

#include "bignum/mw_mont.h"

const char* SearchKernelFamilyName() {
  switch (mw_mont_kernel_family()) {
    case MW_KERNELS_X86_64_ADX:
      return "x86-64-adx";
    case MW_KERNELS_X86_64:
      return "x86-64";
    case MW_KERNELS_PORTABLE:
      break;
  }
  return "portable";
}
