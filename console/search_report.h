// The counts at the end of a search, as the Search page's progress fields
// show them, for zentrovar-cli and the cluster front end.
#pragma once

#include <cstdint>
#include <string>

#include "engine/prime_engine.h"

// What a resumed run adds to its own counts: the interrupted run's share.
struct EarlierShare {
  std::string resumedAfter;  // "" when the run did not resume
  std::string calculations = "0";
  uint64_t primes = 0;
};

// "計算回数 : ", "素数の数 : " and "経過時間 : " lines ending in "\n" (the
// elapsed time as the window shows it, "00:01:02", then to the millisecond,
// "(62.345 秒)"), then,
// after a resume, "再開位置 : P の次から"; the counts are then of the whole
// run, the interrupted part too. calculations is a decimal text.
std::string FormatSearchReport(const std::string& calculations, uint64_t primes,
                               uint32_t elapsed, const EarlierShare& earlier);

// The report at a search's end from the engine's counters in full (past
// 2^32 too): FormatSearchReport, then "中止しました。" after an abort, or
// "カウント値がオーバーフローしました。" when a counter needed more than 64
// bits; "\n" line ends.
std::string FormatSearchEnd(CPrimeEngine& engine, uint32_t elapsed, const EarlierShare& earlier);
