/*
 * Reads settings through the profile functions and swaps an integer outside its range for the
 * default.
 */
#include "pages/page_settings.h"

#include "platform/qt/profile.h"

int IntInRangeOr(int value, int min, int max, int defaultValue) {
  return value >= min && value <= max ? value : defaultValue;
}

int ReadSettingInt(const QString& section, const QString& key, int min, int max,
                   int defaultValue) {
  // A missing entry comes back as defaultValue and then passes the same check.
  return IntInRangeOr(GetProfileInt(section, key, defaultValue), min, max, defaultValue);
}

QString ReadSettingString(const QString& section, const QString& key,
                          const QString& defaultValue) {
  return GetProfileString(section, key, defaultValue);
}
