/*
 * Computes the flow's default sizes, the heartbeat timing and a rank's closing report; it keeps no
 * state and sends nothing itself.
 */
#include "mpi/flow/cluster_protocol.h"

#include <unistd.h>

#include <cstring>

#include "mpi/flow/rank_search.h"
#include "output/output_queue.h"

ClusterFlowSizes DefaultClusterFlowSizes() {
  return ClusterFlowSizes{std::size_t(1) << 20, 4, std::size_t(4) << 20, OUTPUT_QUEUE_BUDGET};
}

ClusterTimes ClusterTimesFor(int seconds) {
  ClusterTimes times;
  if (seconds <= 0) return times;
  times.rankTimeoutMs = seconds * 1000;
  // 5 s gives 500 ms; 60 s would give 6000, held to 3000.
  times.heartbeatMs = times.rankTimeoutMs / 10;
  if (times.heartbeatMs < 100) times.heartbeatMs = 100;
  if (times.heartbeatMs > 3000) times.heartbeatMs = 3000;
  return times;
}

RankReport MakeRankReport(const RankCounts& counts, uint32_t threads, uint64_t heldAtMost,
                          uint64_t spooled) {
  RankReport report;
  // Must come before the fields are set: it also clears the padding and the last byte of host,
  // which gethostname is not given, so a name cut short still ends in a null.
  std::memset(&report, 0, sizeof report);
  report.calculations = counts.calculations;
  report.primes = counts.primes;
  report.heldAtMost = heldAtMost;
  report.spooled = spooled;
  report.milliseconds = counts.milliseconds;
  report.threads = threads;
  report.aborted = counts.aborted ? 1 : 0;
  report.failed = counts.failed ? 1 : 0;
  report.overflow = counts.overflow ? 1 : 0;
  gethostname(report.host, sizeof report.host - 1);
  return report;
}
