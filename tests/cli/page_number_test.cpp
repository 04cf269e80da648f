// Number fields: what counts as a number and how large numbers saturate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/page_number.h"

namespace {

struct NumberCase {
  std::string text;
  int ok;
  uint32_t value;
};

TEST(ParsePageNumberTest, DigitsBlanksAndSaturation) {
  const NumberCase cases[] = {
      {"0", 1, 0},
      {"000", 1, 0},
      {"7", 1, 7},
      {" \t7\t ", 1, 7},
      {"4294967295", 1, 4294967295u},
      {"4294967296", 1, 4294967295u},
      {"99999999999999999999999999", 1, 4294967295u},
      {"", 0, 0},
      {" \t", 0, 0},
      {"-0", 0, 0},
      {"+1", 0, 0},
      {"1 2", 0, 0},
      {"1.5", 0, 0},
      {"１", 0, 0},  // a full-width digit is no digit
      // Only the first 31 characters count: what follows them is ignored.
      {"1" + std::string(30, ' ') + "x", 1, 1},
      {"1" + std::string(29, ' ') + "x", 0, 0},
  };
  for (const NumberCase& c : cases) {
    uint32_t value = 12345;
    EXPECT_EQ(ParsePageNumber(c.text, &value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : 12345u) << "'" << c.text << "'";
  }
}

}  // namespace
