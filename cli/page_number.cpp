#include "cli/page_number.h"

namespace {

// The number fields look at this many characters and ignore the rest.
constexpr std::string::size_type MAX_NUMBER_CHARS = 31;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ParsePageNumber(const std::string& text, uint32_t* value) {
  const std::string head = text.substr(0, MAX_NUMBER_CHARS);
  std::string::size_type i = 0;
  while (i < head.size() && IsBlank(head[i])) ++i;
  const std::string::size_type firstDigit = i;
  uint64_t number = 0;
  while (i < head.size() && IsDigit(head[i])) {
    number = number * 10 + static_cast<uint64_t>(head[i] - '0');
    if (number > UINT32_MAX) number = UINT32_MAX;  // saturates; stays small enough
    ++i;
  }
  if (i == firstDigit) return 0;
  while (i < head.size() && IsBlank(head[i])) ++i;
  if (i != head.size()) return 0;
  *value = static_cast<uint32_t>(number);
  return 1;
}
