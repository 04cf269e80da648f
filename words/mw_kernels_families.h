// Each kernel family's kernels, as its own file gives them to the dispatch
// (mw_kernels_dispatch.cpp). Internal to words/.
//
// A new family: its value in MwKernelFamily (mw_kernels.h), its file (or its
// folder, with compile flags of its own where it needs instructions beyond
// x86-64) defining its function here, and its row in the dispatch's list.
#pragma once

#include "words/mw_kernels.h"

// The family's kernels of `words` words (1 <= words <= MW_MAX_WORDS), or
// null where it has none: a build for another processor, or a size it leaves
// to the family it builds on (see the dispatch's list).
const MwKernels* mw_kernels_portable(int words);
const MwKernels* mw_kernels_x86_64(int words);
const MwKernels* mw_kernels_adx(int words);
