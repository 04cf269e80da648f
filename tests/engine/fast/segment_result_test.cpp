// A segment's result filled prime by prime and in bulk, as the strategies
// fill it: both ways keep the same count, positions and text in every form,
// lines formatted in the result's own room are taken without a copy, and a
// count alone serves the count-only run.
#include "engine/fast/segment_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<uint64_t> kPrimes = {2, 3, 1000003, 18446744073709551557ull};
const std::vector<uint32_t> kPositions = {0, 1, 1000001, 4000000000u};

struct Kept {
  uint32_t count;
  std::vector<uint32_t> positions;
  std::string text;
  std::vector<uint32_t> lineEnds;  // with positions and lines
  std::string newest;              // where the result says the newest prime's digits lie
};

Kept KeptOf(const SegmentResult& result) {
  const std::string text(result.text ? result.text : "", result.textBytes);
  Kept kept{result.primeCount, {}, text, {}, text.substr(result.newestBegin, result.newestDigits)};
  if (result.withPositions) {
    kept.positions.assign(result.primeIndex, result.primeIndex + result.primeCount);
    if (result.form.lines) kept.lineEnds.assign(result.lineEnd, result.lineEnd + result.primeCount);
  }
  return kept;
}

// Each line's end in the form's text of kPrimes.
std::vector<uint32_t> LineEndsOf(int form) {
  std::vector<uint32_t> ends;
  std::size_t at = 0;
  for (uint64_t prime : kPrimes) {
    at += std::to_string(prime).size() + std::string(PrimeTextLineEnd(form)).size();
    ends.push_back(static_cast<uint32_t>(at));
  }
  return ends;
}

// The form's text of kPrimes, as a strategy writes it.
std::string BulkText(int form) {
  std::string text;
  for (uint64_t prime : kPrimes) text += std::to_string(prime) + PrimeTextLineEnd(form);
  return form == PRIME_TEXT_NEWEST ? std::to_string(kPrimes.back()) : text;
}

struct FormCase {
  int form;
  int withPositions;
};

class SegmentResultFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(SegmentResultFormTest, OneByOneAndInBulkKeepTheSame) {
  const FormCase& c = GetParam();
  SegmentResult one{};
  SegmentResultSetForm(&one, c.form, c.withPositions);
  for (std::size_t k = 0; k < kPrimes.size(); ++k) {
    ASSERT_EQ(SegmentResultAddPrime(&one, kPositions[k], &kPrimes[k], 1), 1);
  }
  ASSERT_EQ(SegmentResultSeal(&one), 1);

  SegmentResult bulk{};
  SegmentResultSetForm(&bulk, c.form, c.withPositions);
  const std::string text = BulkText(c.form);
  const std::vector<uint32_t> ends = LineEndsOf(c.form);
  const std::string newest = std::to_string(kPrimes.back());
  const std::size_t lastLine = TextForm(c.form).lines ? text.rfind(newest) : 0;
  ASSERT_EQ(SegmentResultAppendLines(&bulk, c.withPositions ? kPositions.data() : nullptr,
                                     static_cast<uint32_t>(kPrimes.size()), text.data(),
                                     c.form == PRIME_TEXT_NONE ? 0 : text.size(), lastLine, ends.data()),
            1);
  ASSERT_EQ(SegmentResultSeal(&bulk), 1);

  const Kept a = KeptOf(one);
  const Kept b = KeptOf(bulk);
  EXPECT_EQ(a.count, kPrimes.size());
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.text, c.form == PRIME_TEXT_NONE ? "" : text);
  // What the deliverer cuts and splits by: the newest prime's digits, and
  // each line's end where positions are kept.
  EXPECT_EQ(a.newest, c.form == PRIME_TEXT_NONE ? "" : newest);
  EXPECT_EQ(b.newest, a.newest);
  EXPECT_EQ(b.lineEnds, a.lineEnds);
  if (c.withPositions) {
    EXPECT_EQ(a.positions, kPositions);
    if (TextForm(c.form).lines) {
      EXPECT_EQ(a.lineEnds, ends);
    }
  }
  // Cleared for the next segment: empty, the form and its arrays kept.
  SegmentResultClear(&one);
  EXPECT_EQ(one.primeCount, 0u);
  EXPECT_EQ(one.textBytes, 0u);
  EXPECT_EQ(one.form, c.form);
  SegmentResultRelease(&one);
  SegmentResultRelease(&bulk);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SegmentResultFormTest,
    ::testing::Values(FormCase{PRIME_TEXT_LF, 0}, FormCase{PRIME_TEXT_CRLF, 1},
                      FormCase{PRIME_TEXT_NEWEST, 0}, FormCase{PRIME_TEXT_NEWEST, 1},
                      FormCase{PRIME_TEXT_NONE, 1}, FormCase{PRIME_TEXT_NONE, 0}));

// Lines written into the result's own room are taken in place, in two runs
// one after the other.
TEST(SegmentResultTest, LinesFormattedInItsRoomAreTakenInPlace) {
  SegmentResult result{};
  SegmentResultSetForm(&result, PRIME_TEXT_CRLF, 0);
  for (const char* lines : {"2\r\n3\r\n", "5\r\n7\r\n"}) {
    char* room = SegmentResultTextRoom(&result, 64);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, lines, std::strlen(lines));
    ASSERT_EQ(SegmentResultAppendLines(&result, nullptr, 2, room, std::strlen(lines), 3), 1);
  }
  EXPECT_EQ(std::string(result.text, result.textBytes), "2\r\n3\r\n5\r\n7\r\n");
  EXPECT_EQ(std::string(result.text + result.newestBegin, result.newestDigits), "7");
  EXPECT_EQ(result.primeCount, 4u);
  SegmentResultRelease(&result);
}

// The count-only run: counts alone, no text and no positions; a count is
// refused where the run needs more.
TEST(SegmentResultTest, ACountAloneOnlyWhereNothingElseIsKept) {
  SegmentResult result{};
  SegmentResultSetForm(&result, PRIME_TEXT_NONE, 0);
  EXPECT_EQ(SegmentResultAddCount(&result, 6542), 1);
  EXPECT_EQ(SegmentResultAddCount(&result, 1), 1);
  EXPECT_EQ(result.primeCount, 6543u);
  EXPECT_EQ(result.textBytes, 0u);
  for (const FormCase c : {FormCase{PRIME_TEXT_NONE, 1}, FormCase{PRIME_TEXT_LF, 0}}) {
    SegmentResultSetForm(&result, c.form, c.withPositions);
    EXPECT_EQ(SegmentResultAddCount(&result, 1), 0);
    EXPECT_EQ(result.primeCount, 0u);
  }
  SegmentResultRelease(&result);
}

}  // namespace
