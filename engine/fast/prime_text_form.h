// The forms a run's prime texts take on their way to the consumer: chosen
// by the front end once per run (a PrimeTextForm), made once into a
// TextForm that the engine hands down to the workers that write the primes
// and to the round that delivers them.
#pragma once

#include <cstddef>

enum PrimeTextForm {
  PRIME_TEXT_NONE = 0,    // no text at all: the primes are only counted
  PRIME_TEXT_NEWEST = 1,  // the newest prime of a block alone, its digits without a line end
  PRIME_TEXT_LF = 2,      // every prime, one line each, ending in "\n"
  PRIME_TEXT_CRLF = 3,    // every prime, one line each, ending in "\r\n"
};

// The line end of a form that has lines; "" for the others.
inline const char* PrimeTextLineEnd(int form) {
  return form == PRIME_TEXT_LF ? "\n" : form == PRIME_TEXT_CRLF ? "\r\n" : "";
}

// What a PrimeTextForm asks of the writers, decided once: whether every
// prime gets a line, and its line end; or the newest prime alone; or nothing.
struct TextForm {
  int kind = PRIME_TEXT_NONE;  // the PrimeTextForm it was made from
  bool lines = false;          // one line per prime
  bool newest = false;         // the newest prime's digits alone
  bool crlf = false;           // with lines: "\r\n", else "\n"
  std::size_t lineEndBytes = 0;

  TextForm() = default;
  // From a PrimeTextForm; any other value is PRIME_TEXT_NONE.
  TextForm(int form)  // NOLINT: a form is given where a PrimeTextForm was
      : kind(form == PRIME_TEXT_NEWEST || form == PRIME_TEXT_LF || form == PRIME_TEXT_CRLF ? form
                                                                                         : PRIME_TEXT_NONE),
        lines(kind == PRIME_TEXT_LF || kind == PRIME_TEXT_CRLF),
        newest(kind == PRIME_TEXT_NEWEST),
        crlf(kind == PRIME_TEXT_CRLF),
        lineEndBytes(kind == PRIME_TEXT_CRLF ? 2 : kind == PRIME_TEXT_LF ? 1 : 0) {}

  // Any text at all (lines or the newest).
  bool HasText() const { return lines || newest; }
  const char* LineEnd() const { return PrimeTextLineEnd(kind); }
  bool operator==(const TextForm& other) const { return kind == other.kind; }
  bool operator!=(const TextForm& other) const { return kind != other.kind; }
};

// A block of a run's primes as the engine hands it to its consumer: the
// text in the run's form, and where the newest prime's digits lie in it, so
// that a consumer that shows the newest alone need not look for it.
struct PrimeBlock {
  const char* text;    // bytes long, not NUL-terminated
  std::size_t bytes;
  unsigned primes;     // the primes the block delivers
  bool lines;          // one line per prime (else the newest prime's digits alone)
  std::size_t newestBegin;   // the newest prime's digits: text + newestBegin,
  std::size_t newestDigits;  // newestDigits long, without a line end
};
