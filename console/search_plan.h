// The closed range one search process runs: the options' range (--end, or
// the first --count candidates), the part of it that --part or a cluster
// rank names, and, for a resumed run, the rest of that part after its last
// prime.
#pragma once

#include <cstdint>
#include <string>

#include "console/search_options.h"

struct SearchPlan {
  // Positions in the options' range (0 is its start): the part is
  // [first, last); first == last when nothing is left to test.
  std::string first;
  std::string last;
  // What the job gets: the first candidate, and the end value ("" for none)
  // or, without one, the number of candidates.
  std::string start;
  std::string end;
  uint32_t count = 0;
  // Of a resumed run: the prime it goes on after, and the candidates of the
  // part before the new first one.
  std::string resumedAfter;
  std::string skipped = "0";

  bool IsEmpty() const { return first == last; }
};

// The plan of one part of the options' range cut into nearly equal parts
// (the part-th of parts, 1 <= part <= parts). False with a message when the
// part cannot be given to the job as a closed range (a count range of more
// than one part that would pass 2^1024 - 1).
bool PlanSearchPart(const SearchOptions& options, uint32_t part, uint32_t parts,
                    SearchPlan* plan, std::string* error);

// The same for a plan already made: one part of the positions [first,
// last) of the whole plan, whose resume fields it keeps.
bool SplitSearchPlan(const SearchOptions& options, const SearchPlan& whole, uint32_t part,
                     uint32_t parts, SearchPlan* plan, std::string* error);

// Moves the plan past the last prime that an interrupted run of it
// delivered: the search goes on with the candidate after that prime. False
// with a message, the plan unchanged, when the prime is not a number of the
// part (below its first candidate, or at or above its end).
bool ResumeSearchPlan(const SearchOptions& options, const std::string& prime, SearchPlan* plan,
                      std::string* error);

// The values of a part: from its first candidate to below its end.
class SearchPlanBounds {
 public:
  SearchPlanBounds(const SearchOptions& options, const SearchPlan& plan);
  // Whether a number, given as digits only, lies in the part.
  bool Contains(const std::string& text) const;

 private:
  std::string m_low;
  std::string m_limit;
};
