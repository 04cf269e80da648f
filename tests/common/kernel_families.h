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

// The families for a test that runs each of them beside several thread
// counts: every available one, but under ThreadSanitizer only the default.
// That run looks at the threads, whose code is the same whatever family
// does the arithmetic, and there each family of such a test costs minutes
// of a small machine; every family's arithmetic runs in the other builds,
// AddressSanitizer's included.
inline std::vector<MwKernelFamily> KernelFamiliesBesideThreads() {
#if defined(__SANITIZE_THREAD__)
  return {mw_kernel_family_default()};
#else
  return AvailableKernelFamilies();
#endif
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
