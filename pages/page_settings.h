// How the pages read their settings: every integer with a range and a
// default that stands in, without a message, for a value that is missing or
// out of range; every text with a default for a missing one.
#pragma once

#include <QString>

// value when min <= value <= max (signed comparison), else defaultValue,
// which is itself not compared with the range.
int IntInRangeOr(int value, int min, int max, int defaultValue);

// The integer stored under key in section, through IntInRangeOr; a missing
// entry yields defaultValue.
int ReadSettingInt(const QString& section, const QString& key, int min, int max,
                   int defaultValue);

// The text stored under key in section, or defaultValue when there is none.
QString ReadSettingString(const QString& section, const QString& key,
                          const QString& defaultValue);
