/*
 * Sets the process's kernel family for a scope and words the warning for an environment value that
 * cannot be used. KernelFamilyScope keeps what the set call returns and passes it to the same call
 * on destruction, so nested scopes must end in reverse order.
 */
#include "console/search_kernel.h"

#include "console/terminal_text.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

const char* SearchKernelFamilyName() { return mw_kernel_family_name(mw_mont_kernel_family()); }

KernelFamilyScope::KernelFamilyScope(int kernel)
    : m_before(kernel < 0 ? -1 : mw_mont_set_kernel_family(MwKernelFamily(kernel))) {}

KernelFamilyScope::~KernelFamilyScope() {
  if (m_before >= 0) mw_mont_set_kernel_family(MwKernelFamily(m_before));
}

std::string KernelEnvironmentWarning(const char* value) {
  if (value == nullptr || *value == '\0') return "";
  MwKernelFamily family;
  const std::string named = "ZENTROVAR_KERNEL=" + TerminalText(value);
  const std::string fallback =
      std::string(mw_kernel_family_name(mw_kernel_family_fastest())) + " を使います";
  // family holds a value only after this lookup succeeds, so the availability test must come
  // second.
  if (!mw_kernel_family_from_name(value, &family)) {
    return named + " はカーネル系列の名前ではありません (portable, x86, adx, ifma, ifma-emulated)。" +
           fallback;
  }
  if (!mw_kernel_family_available(family)) {
    return named + " はこのプロセッサーでは使えません。" + fallback;
  }
  return "";
}
