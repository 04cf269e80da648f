// Positions of candidates in a search's sequence, in our own BigNum
// arithmetic: the search hands out the start itself and then every number
// after it, or with odd-only stepping the odd numbers after it (from 2: 2, 3,
// 5, 7, ...). The command line splits ranges into parts and resumes them by
// these positions.
//
// Every text here is a decimal number of digits only, at most
// CANDIDATE_MAX_TEXT, the largest start or end the engine takes; positions
// are decimal texts too, since a range of --end can hold up to 2^1024
// candidates.
#pragma once

#include <cstdint>
#include <string>

// 2^1024 - 1 in decimal.
const std::string& CandidateMaxText();

// True when text is digits only and its value is at most 2^1024 - 1.
bool IsCandidateText(const std::string& text);

// Negative, 0 or positive as a < b, a == b, a > b; both digits only (leading
// zeros allowed).
int CompareDecimal(const std::string& a, const std::string& b);

// The number of candidates in [start, end) under the stepping; "0" when end
// is not above start.
std::string CandidatesBelow(const std::string& start, const std::string& end, int oddOnly);

// The candidate at position index (0 is the start). May exceed 2^1024 - 1:
// the caller checks with IsCandidateText.
std::string CandidateAt(const std::string& start, const std::string& index, int oddOnly);

// floor(total x k / n) for 0 <= k <= n, 1 <= n <= 100000: where part k + 1 of
// n nearly equal contiguous parts begins (part k ends there).
std::string PartBoundary(const std::string& total, uint32_t k, uint32_t n);

// a - b for a >= b, and a + b.
std::string SubtractDecimal(const std::string& a, const std::string& b);
std::string AddDecimal(const std::string& a, const std::string& b);
