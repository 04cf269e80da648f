#include "console/terminal_text.h"

#include <cstdio>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] of two to four
// bytes (no overlong form, no surrogate, nothing above U+10FFFF); 0 when
// there is none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

void AppendEscaped(std::string* out, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  *out += escaped;
}

// The code point of the well-formed sequence of length bytes at text[at].
unsigned CodePoint(const std::string& text, std::size_t at, std::size_t length) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const unsigned leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  unsigned point = lead & leadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return point;
}

// The characters that reorder the text around them on a terminal (the marks
// and the embeddings, overrides and isolates of bidirectional text): a
// U+202E in a file name would show its end reversed.
bool IsBidirectionalFormat(unsigned point) {
  return point == 0x061C || point == 0x200E || point == 0x200F ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string TerminalText(const std::string& text, std::size_t maxBytes) {
  std::string safe;
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80 ? 1 : SequenceLength(text, at);
    const std::size_t take = length == 0 ? 1 : length;
    if (at + take > maxBytes) {
      safe += "…";
      break;
    }
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    if (length == 0 || byte < 0x20 || byte == 0x7F || c1) {
      for (std::size_t i = 0; i < take; ++i) AppendEscaped(&safe, static_cast<unsigned char>(text[at + i]));
    } else if (length > 1 && IsBidirectionalFormat(CodePoint(text, at, length))) {
      char escaped[12];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", CodePoint(text, at, length));
      safe += escaped;
    } else {
      safe.append(text, at, take);
    }
    at += take;
  }
  return safe;
}
