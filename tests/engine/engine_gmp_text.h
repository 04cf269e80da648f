// Decimal texts of large values, made with GMP, for the engine and job tests.
#pragma once

#include <string>

// The decimal text of 2^exponent + delta (delta may be negative).
std::string PowerOfTwoText(unsigned exponent, long delta = 0);
