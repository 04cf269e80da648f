// The x86-64 family: the column kernels on the primitives of
// mw_kernels_x86_64.h, at every word count.
#include "words/mw_kernels_families.h"

#if defined(__x86_64__)

#include "words/mw_kernels_fused.h"
#include "words/mw_kernels_x86_64.h"

const MwKernels* mw_kernels_x86_64(int words) { return &TableOf<X86Ops>()[words - 1]; }

#else

const MwKernels* mw_kernels_x86_64(int) { return nullptr; }

#endif
