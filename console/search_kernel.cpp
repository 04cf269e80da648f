#include "console/search_kernel.h"

#include "words/mw_kernels.h"
#include "words/mw_mont.h"

const char* SearchKernelFamilyName() { return mw_kernel_family_name(mw_mont_kernel_family()); }

KernelFamilyScope::KernelFamilyScope(int kernel)
    : m_before(kernel < 0 ? -1 : mw_mont_set_kernel_family(MwKernelFamily(kernel))) {}

KernelFamilyScope::~KernelFamilyScope() {
  if (m_before >= 0) mw_mont_set_kernel_family(MwKernelFamily(m_before));
}
