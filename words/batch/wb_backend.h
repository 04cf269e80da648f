// The vector back ends of the batch arithmetic (wb_batch.h): the IFMA kernels,
// which run where the processor has AVX-512F and AVX-512 IFMA and the system
// saves the zmm and mask registers, and the scalar emulation of the same
// algorithm, which runs anywhere. Which one a search uses is its kernel
// family's choice (words/mw_kernels.h), made at run time, so one binary runs
// on every x86-64 processor.
#pragma once

// The values are stable: tests derive seeds from them.
enum WbBackEnd {
  WB_BACKEND_EMULATED = 0,
  WB_BACKEND_IFMA = 1,
};

// 1 when the back end runs here: the emulation always, IFMA in a build with
// its kernels on a processor and system that run them.
int wb_backend_available(WbBackEnd backEnd);

// The back end's name: "ifma", "ifma-emulated" (a static string; "?" outside
// the enum).
const char* wb_backend_name(WbBackEnd backEnd);
