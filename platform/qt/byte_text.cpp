/*
 * Converts bytes to text and back so that bytes which are not valid UTF-8 survive the round trip.
 * TextFromBytes turns each such byte into a lone low surrogate, and BytesFromText turns that back
 * into the single byte. The reverse trip is not exact for every text, since other lone surrogates
 * are replaced.
 */
#include "platform/qt/byte_text.h"

#include <cstdint>

namespace {

// An undecodable byte b becomes the unit 0xDC00 + b, so 0xFF is kept as U+DCFF. Bytes below 0x80
// always decode, so only U+DC80 to U+DCFF occur.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i] and its code point;
// 0 when the bytes there are no valid sequence (overlong forms and
// surrogates included).
int DecodeSequence(const QByteArray& bytes, qsizetype i, char32_t* codePoint) {
  const auto byte = [&](qsizetype k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = byte(i);
  int length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    const uint8_t next = byte(i + k);
    if ((next & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // Refuses E0 80 80 as overlong (0 is below 0x800) and ED A0 80 as a surrogate (0xD800).
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

void AppendUtf8(QByteArray* out, char32_t c) {
  if (c < 0x80) {
    out->append(static_cast<char>(c));
  } else if (c < 0x800) {
    out->append(static_cast<char>(0xC0 | (c >> 6)));
    out->append(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->append(static_cast<char>(0xE0 | (c >> 12)));
    out->append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->append(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->append(static_cast<char>(0xF0 | (c >> 18)));
    out->append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->append(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

QString TextFromBytes(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t c = 0;
    const int length = DecodeSequence(bytes, i, &c);
    if (length == 0) {
      text.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<uint8_t>(bytes[i]))));
      // Skips one byte only, so a valid sequence right behind it is still found: C3 41 gives
      // U+DCC3 and "A".
      ++i;
      continue;
    }
    if (c < 0x10000) {
      text.append(QChar(static_cast<char16_t>(c)));
    } else {
      text.append(QChar(QChar::highSurrogate(c)));
      text.append(QChar(QChar::lowSurrogate(c)));
    }
    i += length;
  }
  return text;
}

QByteArray BytesFromText(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    // Pairs are tested before escapes, because the low half of a real pair can lie in the escape
    // range: U+1F480 is D83D DC80.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
      AppendUtf8(&bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes.append(static_cast<char>(unit - kEscapeBase));
    } else if (QChar::isSurrogate(unit)) {
      // A surrogate without its partner has no UTF-8 form, so U+FFFD takes its place and the
      // original unit is lost.
      AppendUtf8(&bytes, 0xFFFD);
    } else {
      AppendUtf8(&bytes, unit);
    }
  }
  return bytes;
}
