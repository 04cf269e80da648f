#include "engine/fast/segment_result.h"

#include <cstdlib>
#include <cstring>

#include "engine/wheel/decimal_lines.h"
#include "words/mw_decimal.h"

namespace {

// Grows *array to hold at least needed elements of size bytes each, and a
// quarter more: a slot's arrays are kept from segment to segment, so what
// they hold beyond a segment's needs is held in every slot in flight.
bool Reserve(void** array, size_t* capacity, size_t needed, size_t size) {
  if (needed <= *capacity) return true;
  size_t grown = needed + needed / 4;
  if (grown < 64) grown = 64;
  void* moved = std::realloc(*array, grown * size);
  if (!moved) return false;
  *array = moved;
  *capacity = grown;
  return true;
}

bool ReserveText(SegmentResult* result, size_t more) {
  void* text = result->text;
  if (!Reserve(&text, &result->textCapacity, result->textBytes + more, 1)) return false;
  result->text = static_cast<char*>(text);
  return true;
}

// Room for more positions, and as many line ends when the form has lines.
bool ReservePositions(SegmentResult* result, uint32_t more) {
  const size_t needed = size_t(result->primeCount) + more;
  if (needed <= result->indexCapacity) return true;
  size_t capacity = result->indexCapacity;
  void* index = result->primeIndex;
  if (!Reserve(&index, &capacity, needed, sizeof(uint32_t))) return false;
  result->primeIndex = static_cast<uint32_t*>(index);
  if (result->form.lines) {
    void* ends = std::realloc(result->lineEnd, capacity * sizeof(uint32_t));
    if (!ends) return false;
    result->lineEnd = static_cast<uint32_t*>(ends);
  }
  result->indexCapacity = static_cast<uint32_t>(capacity);
  return true;
}

// The digits of value at out (room for MW_DECIMAL_CHARS); returns their
// number. One word, the search's common case, goes by digit pairs.
int WriteDigits(char* out, const uint64_t* value, int words) {
  while (words > 1 && value[words - 1] == 0) --words;
  // High zero words are already stripped, so a longer array holding a small value also comes here;
  // the end pointer minus out is the digit count.
  if (words <= 1) return static_cast<int>(WriteDecimal(out, words == 1 ? value[0] : 0) - out);
  return mw_to_decimal(out, value, words);
}

}  // namespace

void SegmentResultSetForm(SegmentResult* result, const TextForm& form, int withPositions) {
  result->form = form;
  result->withPositions = withPositions ? 1 : 0;
  // The line ends grow with the positions: from none, both grow anew.
  if (form.lines && !result->lineEnd) result->indexCapacity = 0;
  SegmentResultClear(result);
}

void SegmentResultClear(SegmentResult* result) {
  result->candidates = 0;
  result->primeCount = 0;
  result->textBytes = 0;
  result->newestBegin = 0;
  result->newestDigits = 0;
  result->newestWords = 0;
}

void SegmentResultTrimText(SegmentResult* result, size_t bytes) {
  if (result->textCapacity <= bytes) return;
  std::free(result->text);
  result->text = nullptr;
  result->textCapacity = 0;
  result->textBytes = 0;
}

void SegmentResultRelease(SegmentResult* result) {
  std::free(result->primeIndex);
  std::free(result->lineEnd);
  std::free(result->text);
  *result = SegmentResult{};
}

int SegmentResultAddPrime(SegmentResult* result, uint32_t index, const uint64_t* value, int words) {
  if (result->withPositions) {
    if (!ReservePositions(result, 1)) return 0;
    result->primeIndex[result->primeCount] = index;
  }
  const TextForm& form = result->form;
  if (form.lines) {
    // A line end of at most two characters after the digits' room.
    if (!ReserveText(result, MW_DECIMAL_CHARS + 2)) return 0;
    char* at = result->text + result->textBytes;
    const size_t digits = static_cast<size_t>(WriteDigits(at, value, words));
    at += digits;
    if (form.crlf) *at++ = '\r';
    *at++ = '\n';
    result->newestBegin = result->textBytes;
    result->newestDigits = digits;
    result->textBytes = static_cast<size_t>(at - result->text);
    if (result->withPositions) result->lineEnd[result->primeCount] = static_cast<uint32_t>(result->textBytes);
  } else if (form.newest) {
    std::memcpy(result->newest, value, sizeof(uint64_t) * static_cast<size_t>(words));
    result->newestWords = words;
  }
  ++result->primeCount;
  return 1;
}

int SegmentResultAddCount(SegmentResult* result, uint32_t primes) {
  if (result->form.HasText() || result->withPositions) return 0;
  result->primeCount += primes;
  return 1;
}

char* SegmentResultTextRoom(SegmentResult* result, size_t bytes) {
  return ReserveText(result, bytes) ? result->text + result->textBytes : nullptr;
}

int SegmentResultAppendLines(SegmentResult* result, const uint32_t* positions, uint32_t count,
                             const char* lines, size_t bytes, size_t lastLine, const uint32_t* lineEnds) {
  if (count == 0) return 1;
  const TextForm& form = result->form;
  if (result->withPositions) {
    if (!positions || (form.lines && !lineEnds) || !ReservePositions(result, count)) return 0;
    std::memcpy(result->primeIndex + result->primeCount, positions, sizeof(uint32_t) * count);
  }
  if (form.newest) {
    // The newest alone replaces what was held, a value waiting for Seal too.
    result->textBytes = 0;
    result->newestWords = 0;
  }
  if (form.HasText()) {
    const size_t before = result->textBytes;
    char* room = result->text ? result->text + before : nullptr;
    if (lines != room) {
      if (!ReserveText(result, bytes)) return 0;
      std::memcpy(result->text + before, lines, bytes);
    }
    result->textBytes += bytes;
    if (form.lines) {
      result->newestBegin = before + lastLine;
      result->newestDigits = bytes - lastLine - form.lineEndBytes;
      if (result->withPositions) {
        uint32_t* ends = result->lineEnd + result->primeCount;
        for (uint32_t k = 0; k < count; ++k) ends[k] = static_cast<uint32_t>(before + lineEnds[k]);
      }
    } else {
      result->newestBegin = 0;
      result->newestDigits = bytes;
    }
  }
  result->primeCount += count;
  return 1;
}

int SegmentResultSeal(SegmentResult* result) {
  if (!result->form.newest || result->newestWords == 0) return 1;
  if (!ReserveText(result, MW_DECIMAL_CHARS)) return 0;
  result->textBytes = static_cast<size_t>(
      WriteDigits(result->text, result->newest, result->newestWords));
  result->newestBegin = 0;
  result->newestDigits = result->textBytes;
  result->newestWords = 0;
  return 1;
}
