// One number's primality as the search decides it: exactly below the exact
// bound of the word arithmetic, by the Baillie-PSW test and Miller-Rabin with
// random bases from it on.
#pragma once

#include <string>

enum PrimeVerdict {
  VERDICT_NEITHER,         // 0 and 1: neither prime nor composite
  VERDICT_COMPOSITE,       // certain: a witness was found, or a factor of 2
  VERDICT_PRIME,           // certain: below the exact bound
  VERDICT_PROBABLE_PRIME,  // at or above the exact bound: BPSW and every round passed
};

// The decimal text of the exact bound, 3317044064679887385961981: the
// smallest composite that passes the strong tests to the bases 2 .. 41.
const std::string& ExactBoundText();

// True when a prime answer for digits is certain (digits below the bound).
bool IsBelowExactBound(const std::string& digits);

// The verdict for digits (digits only, at most 2^1024 - 1), with rounds
// random Miller-Rabin rounds above the bound (the search's accuracy + 4).
PrimeVerdict DecidePrime(const std::string& digits, int rounds);
