// Text from a file that a message quotes: a baseline or resume file may hold
// anything, and a terminal would act on its escape sequences.
#pragma once

#include <cstddef>
#include <string>

// Enough of a quoted line or value to recognise it.
inline constexpr std::size_t EXCERPT_BYTES = 40;

// The text made safe to print: control characters (C0, DEL and C1) and bytes
// that are no well-formed UTF-8 become "\xNN", the bidirectional format
// characters (U+202E and its kin) "\uNNNN"; other UTF-8 characters stay.
// After maxBytes bytes, at a character boundary, it is cut and
// "…" added.
std::string TerminalText(const std::string& text, std::size_t maxBytes = EXCERPT_BYTES);
