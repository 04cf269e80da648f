// The word-arithmetic kernels the search runs: their name for the records of
// a run, and the family a command asks for with --kernel.
#pragma once

#include <string>

// "portable", "x86-64", "x86-64-adx", "ifma" or "ifma-emulated".
const char* SearchKernelFamilyName();

// Puts the family of --kernel (an MwKernelFamily; -1: the default) in force
// for the lifetime of the object, before any engine of the command starts.
class KernelFamilyScope {
 public:
  explicit KernelFamilyScope(int kernel);
  ~KernelFamilyScope();
  KernelFamilyScope(const KernelFamilyScope&) = delete;
  KernelFamilyScope& operator=(const KernelFamilyScope&) = delete;

 private:
  int m_before;  // -1: nothing was changed
};

// What a front end says when ZENTROVAR_KERNEL (value, as the environment
// gives it; null when unset) names no family or one that does not run here:
// the value (escaped) and the family that runs instead, without "\n". ""
// when the variable is unset, empty or in force.
std::string KernelEnvironmentWarning(const char* value);
