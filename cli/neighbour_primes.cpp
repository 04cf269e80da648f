#include "cli/neighbour_primes.h"

#include <algorithm>
#include <new>

#include "console/candidate_range.h"
#include "engine/prime_engine.h"

namespace {

// Under the engine lock: keeps each prime's text; 0 (the run ends with the
// error flag) when there is no memory for it.
int CollectPrime(const char* text, void* data) {
  try {
    static_cast<std::vector<std::string>*>(data)->push_back(text);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Every prime in [low, high), ascending, at most primeLimit of them (0: no
// limit), appended to primes. The candidates go odd-only from the start,
// which is made 2 when below it, so that 2 itself is tested.
bool SearchWindow(std::string low, const std::string& high, uint32_t primeLimit,
                  const NeighbourSearch& search, std::vector<std::string>* primes,
                  std::string* error) {
  if (CompareDecimal(low, "2") < 0) low = "2";
  if (CompareDecimal(low, high) >= 0) return true;
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetOddOnly(1);
  engine.SetRounds(search.rounds);
  engine.SetLimit(LIMIT_PRIMES, primeLimit);
  engine.SetPrimeCallback(CollectPrime, primes);
  if (!engine.SetStartValue(low.c_str()) || !engine.SetEndValue(high.c_str())) {
    *error = "範囲を設定できませんでした";
    return false;
  }
  if (!engine.Start(search.threads, 1)) {
    *error = "ワーカースレッドを開始できませんでした";
    return false;
  }
  engine.Wait();
  int aborted = 0, failed = 0;
  engine.GetFlags(&aborted, &failed);
  if (failed) {
    *error = "メモリーが足りません";
    return false;
  }
  return true;
}

// A first window below n that holds about count primes several times over:
// the mean gap near n is about 2.3 times its number of digits.
std::string FirstWindowWidth(const std::string& n, uint32_t count) {
  const uint64_t perPrime = 8 * static_cast<uint64_t>(n.size()) + 64;
  return std::to_string(perPrime * count);
}

}  // namespace

bool FindPrimesAfter(const std::string& n, const NeighbourSearch& search,
                     std::vector<std::string>* primes, std::string* error) {
  primes->clear();
  // 2^1024 - 1 is divisible by 3: the range below it holds every candidate.
  return SearchWindow(AddDecimal(n, "1"), CandidateMaxText(), search.count, search, primes,
                      error);
}

bool FindPrimesBefore(const std::string& n, const NeighbourSearch& search,
                      std::vector<std::string>* primes, std::string* error) {
  primes->clear();
  std::string high = n;
  std::string width = FirstWindowWidth(n, search.count);
  while (primes->size() < search.count && CompareDecimal(high, "2") > 0) {
    const std::string low =
        CompareDecimal(high, width) > 0 ? SubtractDecimal(high, width) : std::string("0");
    std::vector<std::string> window;
    if (!SearchWindow(low, high, 0, search, &window, error)) return false;
    // Every prime of this window lies below every prime found so far.
    primes->insert(primes->end(), window.rbegin(), window.rend());
    high = low;
    width = AddDecimal(width, width);
  }
  if (primes->size() > search.count) primes->resize(search.count);
  return true;
}
