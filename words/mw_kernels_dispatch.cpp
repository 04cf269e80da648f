// The one table of kernel families: which runs on this processor, which is
// preferred, what each is called, and which family serves the sizes a family
// leaves out.
#include "words/mw_kernels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdlib>
#include <cstring>

#include "words/batch/wb_backend.h"
#include "words/mw_kernels_families.h"

namespace {

bool Always() { return true; }

bool BuiltForX86_64() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

// BMI2 (mulx) and ADX (adcx, adox): leaf 7, sub-leaf 0, EBX. They add no
// register state, so the processor's word is all it takes. cpuid answers
// before any constructor has run, and the answer is read once.
bool HasBmi2AndAdx() {
#if defined(__x86_64__)
  static const bool has = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & bit_BMI2) != 0 && (ebx & bit_ADX) != 0;
  }();
  return has;
#else
  return false;
#endif
}

bool RunsIfma() { return wb_backend_available(WB_BACKEND_IFMA) != 0; }

// A batch family's kernels of one number at a time are its base's.
const MwKernels* NoKernels(int) { return nullptr; }

struct Family {
  MwKernelFamily id;
  const char* name;
  const char* shortName;                   // the command lines' (null: the name)
  bool (*runsHere)();                      // this build and this processor run it
  const MwKernels* (*kernels)(int words);  // see mw_kernels_families.h
  MwKernelFamily base;                     // serves the sizes it has none of (itself: none)
  int batch;                               // tests eight candidates at once, on:
  WbBackEnd backEnd;
};

// The fastest first: the default is the first row that runs here. A new
// family takes its row here (see mw_kernels_families.h).
constexpr Family kFamilies[] = {
    {MW_KERNELS_IFMA, "ifma", nullptr, RunsIfma, NoKernels, MW_KERNELS_X86_64_ADX, 1,
     WB_BACKEND_IFMA},
    {MW_KERNELS_X86_64_ADX, "x86-64-adx", "adx", HasBmi2AndAdx, mw_kernels_adx, MW_KERNELS_X86_64,
     0, WB_BACKEND_EMULATED},
    {MW_KERNELS_X86_64, "x86-64", "x86", BuiltForX86_64, mw_kernels_x86_64, MW_KERNELS_X86_64, 0,
     WB_BACKEND_EMULATED},
    {MW_KERNELS_PORTABLE, "portable", nullptr, Always, mw_kernels_portable, MW_KERNELS_PORTABLE, 0,
     WB_BACKEND_EMULATED},
    {MW_KERNELS_IFMA_EMULATED, "ifma-emulated", nullptr, Always, NoKernels, MW_KERNELS_X86_64, 1,
     WB_BACKEND_EMULATED},
};

const Family* Find(MwKernelFamily id) {
  for (const Family& family : kFamilies) {
    if (family.id == id) return &family;
  }
  return nullptr;
}

}  // namespace

int mw_kernel_family_available(MwKernelFamily family) {
  const Family* row = Find(family);
  return row != nullptr && row->runsHere() ? 1 : 0;
}

MwKernelFamily mw_kernel_family_fastest() {
  for (const Family& family : kFamilies) {
    if (family.runsHere()) return family.id;
  }
  return MW_KERNELS_PORTABLE;
}

MwKernelFamily mw_kernel_family_default() {
  static const MwKernelFamily family = [] {
    MwKernelFamily named;
    const char* name = std::getenv("ZENTROVAR_KERNEL");
    if (name && mw_kernel_family_from_name(name, &named) && mw_kernel_family_available(named)) {
      return named;
    }
    return mw_kernel_family_fastest();
  }();
  return family;
}

const char* mw_kernel_family_name(MwKernelFamily family) {
  const Family* row = Find(family);
  return row != nullptr ? row->name : "?";
}

int mw_kernel_family_from_name(const char* name, MwKernelFamily* family) {
  for (const Family& row : kFamilies) {
    if (std::strcmp(name, row.name) == 0 || (row.shortName && std::strcmp(name, row.shortName) == 0)) {
      *family = row.id;
      return 1;
    }
  }
  return 0;
}

int mw_kernel_family_batch(MwKernelFamily family, WbBackEnd* backEnd) {
  const Family* row = Find(family);
  if (row == nullptr || !row->batch) return 0;
  *backEnd = row->backEnd;
  return 1;
}

const MwKernels* mw_kernels(MwKernelFamily family, int words) {
  for (const Family* row = Find(family); row != nullptr;) {
    if (const MwKernels* kernels = row->kernels(words)) return kernels;
    if (row->base == row->id) break;
    row = Find(row->base);
  }
  return mw_kernels_portable(words);
}
