// The list of kernel families: names, the command lines' short names, the
// batch families and their back ends, the kernels a batch family borrows,
// and the default (the environment's choice where it names a family that
// runs here; ctest runs that test again with ZENTROVAR_KERNEL set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "words/batch/wb_backend.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace {

TEST(KernelFamilies, NamesAndShortNames) {
  const struct {
    const char* name;
    MwKernelFamily family;
    bool canonical;
  } cases[] = {
      {"portable", MW_KERNELS_PORTABLE, true},
      {"x86-64", MW_KERNELS_X86_64, true},
      {"x86", MW_KERNELS_X86_64, false},
      {"x86-64-adx", MW_KERNELS_X86_64_ADX, true},
      {"adx", MW_KERNELS_X86_64_ADX, false},
      {"ifma", MW_KERNELS_IFMA, true},
      {"ifma-emulated", MW_KERNELS_IFMA_EMULATED, true},
  };
  for (const auto& c : cases) {
    MwKernelFamily family = MW_KERNEL_FAMILY_COUNT;
    ASSERT_TRUE(mw_kernel_family_from_name(c.name, &family)) << c.name;
    EXPECT_EQ(family, c.family) << c.name;
    if (c.canonical) {
      EXPECT_STREQ(mw_kernel_family_name(c.family), c.name);
    }
  }
  for (const char* name : {"", "IFMA", "ifma ", "avx2", "emulated"}) {
    MwKernelFamily family = MW_KERNEL_FAMILY_COUNT;
    EXPECT_FALSE(mw_kernel_family_from_name(name, &family)) << "'" << name << "'";
    EXPECT_EQ(family, MW_KERNEL_FAMILY_COUNT);
  }
  EXPECT_STREQ(mw_kernel_family_name(MW_KERNEL_FAMILY_COUNT), "?");
}

TEST(KernelFamilies, BatchFamiliesAndTheirKernelsOfOneNumber) {
  WbBackEnd backEnd = WB_BACKEND_EMULATED;
  EXPECT_TRUE(mw_kernel_family_batch(MW_KERNELS_IFMA, &backEnd));
  EXPECT_EQ(backEnd, WB_BACKEND_IFMA);
  EXPECT_TRUE(mw_kernel_family_batch(MW_KERNELS_IFMA_EMULATED, &backEnd));
  EXPECT_EQ(backEnd, WB_BACKEND_EMULATED);
  for (MwKernelFamily family : {MW_KERNELS_PORTABLE, MW_KERNELS_X86_64, MW_KERNELS_X86_64_ADX}) {
    backEnd = WB_BACKEND_IFMA;  // left as it is
    EXPECT_FALSE(mw_kernel_family_batch(family, &backEnd)) << mw_kernel_family_name(family);
    EXPECT_EQ(backEnd, WB_BACKEND_IFMA);
  }
  EXPECT_EQ(mw_kernel_family_available(MW_KERNELS_IFMA), wb_backend_available(WB_BACKEND_IFMA));
  EXPECT_TRUE(mw_kernel_family_available(MW_KERNELS_IFMA_EMULATED));
  // One number at a time, a batch family runs the kernels of its base.
  for (int words = 1; words <= MW_MAX_WORDS; ++words) {
    EXPECT_EQ(mw_kernels(MW_KERNELS_IFMA_EMULATED, words), mw_kernels(MW_KERNELS_X86_64, words));
    if (mw_kernel_family_available(MW_KERNELS_IFMA)) {
      EXPECT_EQ(mw_kernels(MW_KERNELS_IFMA, words), mw_kernels(MW_KERNELS_X86_64_ADX, words));
    }
  }
}

// IFMA where it runs, the emulation never on its own.
TEST(KernelFamilies, TheFastestRunsHere) {
  const MwKernelFamily fastest = mw_kernel_family_fastest();
  EXPECT_TRUE(mw_kernel_family_available(fastest));
  EXPECT_NE(fastest, MW_KERNELS_IFMA_EMULATED);
  if (mw_kernel_family_available(MW_KERNELS_IFMA)) {
    EXPECT_EQ(fastest, MW_KERNELS_IFMA);
  }
}

// ctest runs this once more per family name, with ZENTROVAR_KERNEL set to
// it and ZV_EXPECTED_KERNEL to the family that must result ("fastest" for
// a name of none).
TEST(KernelFamilies, DefaultIsTheEnvironmentsOrTheFastest) {
  const char* expected = std::getenv("ZV_EXPECTED_KERNEL");
  const std::string want = expected && std::string(expected) != "fastest"
                               ? expected
                               : mw_kernel_family_name(mw_kernel_family_fastest());
  EXPECT_EQ(mw_kernel_family_name(mw_kernel_family_default()), want);
  EXPECT_EQ(mw_kernel_family_name(mw_mont_kernel_family()), want) << "the family in force";
}

}  // namespace
