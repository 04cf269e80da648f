// The forms a run's prime texts take on their way to the consumer: chosen
// by the front end once per run, written by the workers that find the
// primes, handed on in blocks by the engine.
#pragma once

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
