// Whole numbers as people write them on a command line: 1e9, 2^64,
// 10^18+3, 2^1024-1, 3*10^20-7. The grammar: sums and differences of
// products of powers (^ binds right, before *, before + and -), unary + and
// -, parentheses, and decimal numbers with an optional fraction and an
// e-exponent (2.5e3) whose value is whole; spaces between the parts.
// Exact arithmetic on decimal limbs, no floating point.
#pragma once

#include <cstddef>
#include <string>

// The most decimal digits any value inside an expression may have: far above
// 2^1024 (309 digits), low enough that 10^10^10 is refused at once.
inline constexpr std::size_t NUMBER_EXPRESSION_MAX_DIGITS = 2000;
// The longest expression text read.
inline constexpr std::size_t NUMBER_EXPRESSION_MAX_CHARS = 1000;

// True when text holds something other than the digits 0-9, that is, when it
// is to be read as an expression rather than as a plain number.
bool IsNumberExpression(const std::string& text);

// Evaluates text. True with the value's decimal digits, without leading
// zeros, in *digits; false with the reason in *error (Japanese, without a
// full stop): not an expression, a fraction, a negative value, a value or
// text too large.
bool EvaluateNumberExpression(const std::string& text, std::string* digits, std::string* error);
