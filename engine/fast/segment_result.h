// What a worker of the search's fast path found in one segment: the number
// of its primes, their positions when the run needs them, and their text in
// the run's form (engine/fast/prime_text_form.h), with what its deliverer
// needs to cut or split the text without reading it again (each line's end
// where positions are kept, the newest prime's digits), kept until every
// smaller segment has been counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fast/prime_text_form.h"
#include "words/mw_words.h"

// A plain record, zero-filled when unused; its arrays grow on demand and are
// kept from segment to segment. Not thread-safe: one worker fills it, the
// engine lock hands it to the thread that delivers it. Filled only through
// the functions below, so a strategy need not know the storage.
struct SegmentResult {
  uint32_t candidates;    // decided in the segment (0 for negative ones)
  uint32_t primeCount;
  uint32_t* primeIndex;   // with positions: each prime's position in the segment, ascending
  // With positions and lines: each prime's line end in text (the offset
  // right after its line), as many as primeCount; same capacity as primeIndex.
  uint32_t* lineEnd;
  uint32_t indexCapacity;
  char* text;             // the primes' text in the run's form, not NUL-terminated
  size_t textBytes;
  size_t textCapacity;
  // The newest prime's digits in text (no line end): where they begin and
  // how many; newestDigits 0 while there is no text.
  size_t newestBegin;
  size_t newestDigits;
  // Of the run, kept by SegmentResultClear.
  TextForm form;
  int withPositions;
  // The NEWEST form's largest prime so far, whose text SegmentResultSeal
  // writes; newestWords 0 when there is none to write.
  int newestWords;
  uint64_t newest[MW_MAX_WORDS];
};

// For a run: the form of the texts and whether every prime's position is
// kept (the prime limit and the one-text-per-call callback need them). Empties
// the result.
void SegmentResultSetForm(SegmentResult* result, const TextForm& form, int withPositions);

// Empties result for the next segment; keeps its arrays, form and positions
// setting.
void SegmentResultClear(SegmentResult* result);

// Frees the text's room when it holds more than bytes (the next segment
// grows it again); keeps the rest.
void SegmentResultTrimText(SegmentResult* result, size_t bytes);

// Frees the arrays and zero-fills result.
void SegmentResultRelease(SegmentResult* result);

// Every function below adds primes after every one added since the last
// clear, in ascending order, and returns 0, adding nothing, when memory is
// short (the segment is then to fail).

// The prime at position index, value words words (at most MW_MAX_WORDS);
// value may be null only with PRIME_TEXT_NONE. The form decides what is
// kept: its line (LF, CRLF), its value for Seal (NEWEST), or nothing but
// the count (NONE).
int SegmentResultAddPrime(SegmentResult* result, uint32_t index, const uint64_t* value, int words);

// For a strategy that formats its primes itself.
inline const TextForm& SegmentResultTextForm(const SegmentResult* result) { return result->form; }
inline int SegmentResultWantsPositions(const SegmentResult* result) {
  return result->withPositions;
}

// Adds a number of primes that have neither text nor positions; only in
// PRIME_TEXT_NONE with no positions kept.
int SegmentResultAddCount(SegmentResult* result, uint32_t primes);

// Room for the given number of characters after the text held: lines
// formatted there and handed to SegmentResultAppendLines are taken without
// a copy. Null when memory is short. Valid until the next call on the
// result.
char* SegmentResultTextRoom(SegmentResult* result, size_t bytes);

// Adds a run of primes: their positions (as many as the count, ascending;
// null allowed when no positions are kept) and their text of the given
// length in the result's form:
//   PRIME_TEXT_LF, PRIME_TEXT_CRLF: one whole line per prime, digits and line end;
//   PRIME_TEXT_NEWEST: the digits of the last (largest) of them alone;
//   PRIME_TEXT_NONE: nothing (lines may be null, bytes 0).
// With lines, lastLine is where the last of them begins in lines, and
// lineEnds (as many as the count, each the offset in lines right after a
// line) MUST be given when positions are kept; otherwise both are ignored.
// The lines MUST NOT overlap the text held, but may lie in the room that
// SegmentResultTextRoom gave.
int SegmentResultAppendLines(SegmentResult* result, const uint32_t* positions, uint32_t count,
                             const char* lines, size_t bytes, size_t lastLine = 0,
                             const uint32_t* lineEnds = nullptr);

// Writes the text of the NEWEST form's value, once the segment is decided;
// nothing in the other forms, or when it has been written. Returns 0 when
// memory is short.
int SegmentResultSeal(SegmentResult* result);
