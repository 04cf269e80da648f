// Decimal texts of large values, made with GMP, for the engine and job tests.
#pragma once

#include <string>

// The decimal text of 2^exponent + delta (delta may be negative).
std::string PowerOfTwoText(unsigned exponent, long delta = 0);

// The decimal text of 10^exponent + delta, or 0 when that is below 0.
std::string PowerOfTenText(unsigned exponent, long delta = 0);
