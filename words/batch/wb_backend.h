// The vector back end of the batch arithmetic (wb_batch.h), chosen at run
// time so that one binary runs on every x86-64 processor: the IFMA kernels
// where the processor has AVX-512F and AVX-512 IFMA and the system saves the
// zmm and mask registers, the scalar emulation of the same algorithm
// elsewhere (or when asked for).
#pragma once

#include <cstdint>

// The values are stable: tests derive seeds from them.
enum WbBackEnd {
  WB_BACKEND_EMULATED = 0,
  WB_BACKEND_IFMA = 1,
};

// 1 when the back end runs here: the emulation always, IFMA in a build with
// its kernels on a processor and system that run them.
int wb_backend_available(WbBackEnd backEnd);

// The back end's name as ZENTROVAR_KERNEL and the command lines spell it:
// "ifma", "ifma-emulated" (a static string; "?" outside the enum).
const char* wb_backend_name(WbBackEnd backEnd);

// The back end that new contexts use. By default IFMA where it runs, else
// the emulation; the environment variable ZENTROVAR_KERNEL, read once when
// this is first asked, forces one by its name. A name that is not a back
// end's (the scalar families' "portable", "x86", "adx") or a back end that
// does not run here leaves the default.
WbBackEnd wb_backend();

// Forces the back end of new contexts: for measurements and tests, set only
// while no other thread makes a context. Returns the one in force before;
// an unavailable back end leaves it unchanged.
WbBackEnd wb_set_backend(WbBackEnd backEnd);

// The name of the back end in force.
const char* wb_backend_in_use();
