/*
 * Builds validation messages from string resources: each function loads its text, and those with
 * limits have the numbers put in as plain decimals.
 */
#include "cli/page_messages.h"

#include "resources/string_table.h"

namespace {

// Replaces every "%1" and "%2" in pattern, as the message boxes do.
std::string FillPlaceholders(const std::string& pattern, const std::string& first,
                             const std::string& second) {
  std::string text;
  for (std::string::size_type i = 0; i < pattern.size(); ++i) {
    // A "%" at the end, or before any other character, is copied as it stands. Inserted text isn't
    // scanned again: "%1-%2" with 1 and 100 gives "1-100".
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      text += pattern[i + 1] == '1' ? first : second;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace

std::string PositiveIntegerMessage() { return LoadStringResource(IDS_DDX_POSITIVE_INTEGER); }

std::string IntegerRangeMessage(uint32_t min, uint32_t max) {
  return FillPlaceholders(LoadStringResource(IDS_DDX_INTEGER_RANGE), std::to_string(min),
                          std::to_string(max));
}

std::string MaxCharsMessage(uint32_t maxChars) {
  return FillPlaceholders(LoadStringResource(IDS_DDX_MAX_CHARS), std::to_string(maxChars), "");
}
