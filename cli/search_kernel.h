// The name of the word-arithmetic kernels the search runs on this machine,
// for the records of a run.
#pragma once

// "portable", "x86-64" or "x86-64-adx".
const char* SearchKernelFamilyName();
