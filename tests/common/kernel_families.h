// The kernel families of the search's arithmetic in tests: every one this
// machine runs, and one put in force for a while. Shared by the tests of the
// word arithmetic, the engine and the command line.
#pragma once

#include <vector>

#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace zv_test {

// Every family of the enum that this machine runs, so that a new one is
// tested as soon as it is listed.
inline std::vector<MwKernelFamily> AvailableKernelFamilies() {
  std::vector<MwKernelFamily> families;
  for (int f = 0; f < MW_KERNEL_FAMILY_COUNT; ++f) {
    if (mw_kernel_family_available(MwKernelFamily(f))) families.push_back(MwKernelFamily(f));
  }
  return families;
}

// Puts a kernel family in force for the lifetime of the object: the
// contexts made and the searches started meanwhile take it.
class FamilyScope {
 public:
  explicit FamilyScope(MwKernelFamily family) : before_(mw_mont_set_kernel_family(family)) {}
  ~FamilyScope() { mw_mont_set_kernel_family(before_); }
  FamilyScope(const FamilyScope&) = delete;
  FamilyScope& operator=(const FamilyScope&) = delete;

 private:
  MwKernelFamily before_;
};

}  // namespace zv_test
