// The counts at the end of a search, as the Search page's progress fields
// show them, for zentrovar-cli and the cluster front end.
#pragma once

#include <cstdint>
#include <string>

// What a resumed run adds to its own counts: the interrupted run's share.
struct EarlierShare {
  std::string resumedAfter;  // "" when the run did not resume
  std::string calculations = "0";
  uint64_t primes = 0;
};

// "計算回数 : ", "素数の数 : " and "経過時間 : " lines ending in "\n", then,
// after a resume, "再開位置 : P の次から"; the counts are then of the whole
// run, the interrupted part too. calculations is a decimal text.
std::string FormatSearchReport(const std::string& calculations, uint64_t primes,
                               uint32_t elapsed, const EarlierShare& earlier);
