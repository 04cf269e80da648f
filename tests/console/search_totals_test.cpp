// The search's closing report read from the engine: totals past 2^32 as
// they are, not wrapped and with no overflow line, the abort line after an
// abort, and the interrupted run's share added after a resume.
#include <gtest/gtest.h>

#include <string>

#include "bignum/bignum.h"
#include "console/search_report.h"
#include "engine/prime_engine.h"

// The engine's counters set as a run of that size would leave them.
class CPrimeEngineTestAccess {
 public:
  static void SetCounters(CPrimeEngine& engine, const std::string& tested,
                          const std::string& primes) {
    CriticalSectionLock hold(engine.m_lock);
    bn_from_decimal(&engine.m_tested, tested.c_str(), 1024);
    bn_from_decimal(&engine.m_primeCount, primes.c_str(), 1024);
    engine.PublishCounters();
  }
};

namespace {

TEST(SearchTotalsTest, TheEnginesCountersInFull) {
  struct Case {
    std::string tested;
    std::string primes;
    bool aborted;
    EarlierShare earlier;
    std::string report;
  } const cases[] = {
      {"4294967301", "203280222", false, {},
       "計算回数 : 4294967301\n素数の数 : 203280222\n経過時間 : 00:01:02 (62.000 秒)\n"},
      {"10000000000", "4294967296", true, {},
       "計算回数 : 10000000000\n素数の数 : 4294967296\n経過時間 : 00:01:02 (62.000 秒)\n中止しました。\n"},
      {"4294967296", "7", false, {"1009", "4294967296", 4294967296u},
       "計算回数 : 8589934592\n素数の数 : 4294967303\n経過時間 : 00:01:02 (62.000 秒)\n"
       "再開位置 : 1009 の次から\n"},
      // 2^64: beyond what the report reads.
      {"18446744073709551616", "1", false, {},
       "計算回数 : 0\n素数の数 : 1\n経過時間 : 00:01:02 (62.000 秒)\nカウント値がオーバーフローしました。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tested);
    CPrimeEngine engine;
    CPrimeEngineTestAccess::SetCounters(engine, c.tested, c.primes);
    if (c.aborted) engine.Abort();
    EXPECT_EQ(FormatSearchEnd(engine, 62000, c.earlier), c.report);
  }
}

}  // namespace
