// The validation messages of the window's pages, with their numbers filled
// in, for options whose values fail the same checks.
#pragma once

#include <cstdint>
#include <string>

// "正の整数を入力してください。": the text is not a number.
std::string PositiveIntegerMessage();

// "%1 から %2 までの整数を入力してください。" with the bounds as unsigned
// decimals: "1 から 100 までの整数を入力してください。".
std::string IntegerRangeMessage(uint32_t min, uint32_t max);

// "%1 文字以内で入力してください。" with the length: "308 文字以内で入力してください。".
std::string MaxCharsMessage(uint32_t maxChars);
