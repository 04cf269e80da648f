/*
 * Passes on the kernel family's name as the word-arithmetic library reports it.
 */
#include "cli/search_kernel.h"

#include "words/mw_kernels.h"
#include "words/mw_mont.h"

const char* SearchKernelFamilyName() { return mw_kernel_family_name(mw_mont_kernel_family()); }
