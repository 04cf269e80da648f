// Numbers in the texts the front ends write: reports, warnings, charts.
#pragma once

#include <string>

// value in fixed notation with digits decimals ("%.*f"), whole however many
// digits it takes.
std::string FixedText(double value, int digits);
