// The messages between the ranks of a cluster search, on MPI_COMM_WORLD.
//
// Rank r runs part r + 1 and sends its primes to rank 0 as whole lines, in
// batches of at most BATCH_BYTES. Flow control bounds what rank 0 holds: a
// rank starts with BATCH_CREDITS credits, spends one per batch, and gets it
// back once rank 0 has written the batch (or dropped it after a stop). A
// rank out of credits keeps its primes itself, so the primes of a part whose
// turn has not come wait on the rank that found them, and rank 0 holds at
// most BATCH_CREDITS x BATCH_BYTES per rank. Every rank ends with one DONE,
// which rank 0 collects from all before the job ends, so no rank is left
// waiting.
#pragma once

#include <cstdint>

enum ClusterTag : int {
  TAG_DATA = 1,    // rank -> 0: bytes of whole lines
  TAG_DONE = 2,    // rank -> 0: a RankReport; the rank's last message
  TAG_CREDIT = 3,  // 0 -> rank: one int32, the credits given back
  TAG_STOP = 4,    // 0 -> rank: no payload; abort the search
};

constexpr int BATCH_BYTES = 64 * 1024;
constexpr int BATCH_CREDITS = 4;

// A rank's end, as fixed-size bytes.
struct RankReport {
  uint64_t calculations;  // in full: a part may pass 2^32
  uint64_t primes;
  uint32_t milliseconds;
  uint32_t threads;
  int32_t aborted;
  int32_t failed;
  int32_t overflow;
  char host[64];
};
