/*
 * Turns a search's options into positions, kept as decimal texts, and positions into the values
 * the job gets. PlanSearchPart makes a plan from 0 to the range's size and has SplitSearchPlan cut
 * it; ResumeSearchPlan moves the first position forward. Both ways end in DeriveJob, which works
 * out start, end and count again, so these must not be changed apart from first and last. The
 * caller's plan is assigned only after success.
 */
#include "console/search_plan.h"

#include "console/candidate_range.h"

namespace {

// The number of candidates in the options' range.
std::string RangeSize(const SearchOptions& options) {
  if (!options.end.empty()) return CandidatesBelow(options.start, options.end, options.oddOnly);
  return std::to_string(options.count);
}

// The first value past the part: the options' end at the end of the range.
std::string EndValue(const SearchOptions& options, const std::string& position) {
  // The end need not be a candidate: odd numbers from 3 to below 10 are four, and position 4 would
  // be 11, past the end.
  if (CompareDecimal(position, RangeSize(options)) >= 0) return options.end;
  return CandidateAt(options.start, position, options.oddOnly);
}

// Fills the job's values from the positions.
bool DeriveJob(const SearchOptions& options, bool whole, SearchPlan* plan, std::string* error) {
  plan->start = CandidateAt(options.start, plan->first, options.oddOnly);
  if (!options.end.empty()) {
    plan->end = EndValue(options, plan->last);
    plan->count = 0;
    return true;
  }
  plan->end.clear();
  const std::string size = SubtractDecimal(plan->last, plan->first);
  // The part is no larger than options.count, a uint32_t, so the cast loses nothing.
  plan->count = static_cast<uint32_t>(std::stoul(size));
  // An empty plan has to leave here: with a count of 0, the size below would become 0 - 1.
  if (whole || plan->IsEmpty()) return true;
  // A part of a count range starts at one of its candidates, which the job
  // takes only up to 2^1024 - 1; past it the whole run would wrap to 0.
  const std::string lastCandidate =
      CandidateAt(options.start, SubtractDecimal(RangeSize(options), "1"), options.oddOnly);
  if (!IsCandidateText(lastCandidate)) {
    *error = "範囲が 2^1024 - 1 を超えるため分割も再開もできません";
    return false;
  }
  return true;
}

}  // namespace

bool PlanSearchPart(const SearchOptions& options, uint32_t part, uint32_t parts,
                    SearchPlan* plan, std::string* error) {
  SearchPlan whole;
  whole.first = "0";
  whole.last = RangeSize(options);
  return SplitSearchPlan(options, whole, part, parts, plan, error);
}

bool SplitSearchPlan(const SearchOptions& options, const SearchPlan& whole, uint32_t part,
                     uint32_t parts, SearchPlan* plan, std::string* error) {
  const std::string size = SubtractDecimal(whole.last, whole.first);
  SearchPlan planned = whole;
  // A part ends at the boundary where the next one begins, so the parts neither overlap nor leave
  // a gap.
  planned.first = AddDecimal(whole.first, PartBoundary(size, part - 1, parts));
  planned.last = AddDecimal(whole.first, PartBoundary(size, part, parts));
  const bool untouched = parts == 1 && whole.first == "0" && whole.resumedAfter.empty();
  if (!DeriveJob(options, untouched, &planned, error)) return false;
  *plan = planned;
  return true;
}

SearchPlanBounds::SearchPlanBounds(const SearchOptions& options, const SearchPlan& plan)
    : m_low(CandidateAt(options.start, plan.first, options.oddOnly)),
      m_limit(options.end.empty() ? CandidateAt(options.start, plan.last, options.oddOnly)
                                  : EndValue(options, plan.last)) {}

bool SearchPlanBounds::Contains(const std::string& text) const {
  return CompareDecimal(text, m_low) >= 0 && CompareDecimal(text, m_limit) < 0;
}

bool ResumeSearchPlan(const SearchOptions& options, const std::string& prime, SearchPlan* plan,
                      std::string* error) {
  // Contains expects digits only, so the text is checked first.
  if (!IsCandidateText(prime) || !SearchPlanBounds(options, *plan).Contains(prime)) {
    *error = "最後の行 " + prime + " はこの検索の範囲の数ではありません";
    return false;
  }
  SearchPlan resumed = *plan;
  // Adding 1 counts the prime itself as done: for odd numbers from 3 and the prime 7, three
  // candidates (3, 5, 7) lie below 8, and position 3 is 9.
  resumed.first = CandidatesBelow(options.start, AddDecimal(prime, "1"), options.oddOnly);
  resumed.resumedAfter = prime;
  resumed.skipped = SubtractDecimal(resumed.first, plan->first);
  if (!DeriveJob(options, false, &resumed, error)) return false;
  *plan = resumed;
  return true;
}
