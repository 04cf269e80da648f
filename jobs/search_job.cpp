#include "jobs/search_job.h"

#include <cmath>
#include <string>

#include "jobs/job_host.h"
#include "platform/core/clock.h"

namespace {

// The sieve's bound for a search that ends below 2^48: the square root of
// its end is all the sieve proves with there, and the engine's own bound
// (2^24) costs every start the residues of a million primes, some 4 ms
// (a cluster's rank starts one search per piece of its part). 0, the
// engine's choice, for a larger end or none.
uint32_t SieveLimitForEnd(const std::string& end) {
  if (end.empty() || end.size() > 15 || end.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  const uint64_t value = std::stoull(end);
  if (value >= (uint64_t(1) << 48)) return 0;
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
  while (root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  // Past the root: a segment's last candidate may lie a little after the
  // end, and the sieve proves only below the bound's square.
  return static_cast<uint32_t>(root + 1024);
}

}  // namespace

uint32_t SearchJobProc(void* param) {
  CJobHost* host = static_cast<CJobHost*>(param);
  CPrimeEngine& engine = host->m_engine;

  host->m_testStartTime = timeGetTime();
  engine.Reset();
  engine.SetLimit(LIMIT_COUNT, host->m_searchCount);
  engine.SetOddOnly(host->m_searchOddOnly);
  engine.SetRounds(host->m_searchRounds);
  // The search runs on the sieve and word arithmetic; the benchmark keeps
  // the specified test.
  engine.SetTestStrategy(TEST_FAST);
  engine.SetSieveLimit(SieveLimitForEnd(host->m_searchEnd));
  if (engine.SetStartValue(host->m_searchStart.c_str()) &&
      engine.SetEndValue(host->m_searchEnd.c_str())) {
    // The primes come in blocks, in the form the front end takes them;
    // with no text at all they are only counted. The workers wait before a
    // segment while the queue is full.
    engine.SetPrimeBlockCallback(OnSearchPrimes, host->m_searchTextForm, host);
    engine.SetDeliveryGate(&host->m_outputQueue);
    host->m_testStartTime = timeGetTime();
    // Start keeps the engine lock until Unlock, so that no worker takes a
    // candidate before an abort requested earlier is applied.
    if (engine.Start(host->m_searchThreads, 0)) {
      // Start has cleared the engine's abort flag: an abort requested
      // before it is applied now, and the workers end without testing.
      if (host->IsAbortRequested()) engine.Abort();
      engine.Unlock();
      engine.Wait();
    } else {
      host->m_startFailed = 1;
    }
  }
  // Only after Wait has seen every worker end, so every WM_SEARCH_OUTPUT of
  // this search is already posted.
  host->m_window->PostJobMessage(WM_SEARCH_DONE);
  return 0;
}

int OnSearchPrimes(const PrimeBlock* block, void* param) {
  CJobHost* host = static_cast<CJobHost*>(param);
  // The engine's text lives only during the call: the queue copies it.
  host->m_outputQueue.AddBlock(*block);
  host->m_window->PostJobMessage(WM_SEARCH_OUTPUT);
  return 1;
}
