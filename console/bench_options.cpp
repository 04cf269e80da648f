#include "console/bench_options.h"

#include "jobs/job_host.h"
#include "jobs/job_limits.h"

BenchOptions::BenchOptions()
    : mode(BENCH_TYPE_DEFAULT),
      target(BENCH_COUNT_C_DEFAULT),
      tests(BENCH_LOOP_DEFAULT),
      warmup(0),
      bits(BENCH_BIT_DEFAULT),
      threads(DefaultThreadCount()),
      sync(BENCH_SYNC_DEFAULT),
      json(false),
      csv(false),
      given(0),
      kernel(-1) {}

void BenchTargetField(int mode, uint32_t* min, uint32_t* max, uint32_t* fallback) {
  switch (mode) {
    case BENCH_PT:
      *min = BENCH_COUNT_P_MIN, *max = BENCH_COUNT_P_MAX, *fallback = BENCH_COUNT_P_DEFAULT;
      return;
    case BENCH_TC:
      *min = BENCH_COUNT_T_MIN, *max = BENCH_COUNT_T_MAX, *fallback = BENCH_COUNT_T_DEFAULT;
      return;
    default:
      *min = BENCH_COUNT_C_MIN, *max = BENCH_COUNT_C_MAX, *fallback = BENCH_COUNT_C_DEFAULT;
      return;
  }
}
