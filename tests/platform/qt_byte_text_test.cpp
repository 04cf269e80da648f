// Bytes through a QString and back: valid UTF-8 reads as its text, and any
// other byte survives the trip unchanged.
#include <gtest/gtest.h>

#include "platform/qt/byte_text.h"

namespace {

struct BytesCase {
  const char* bytes;
  bool validUtf8;
};

TEST(ByteTextTest, EveryByteSequenceComesBackUnchanged) {
  const BytesCase cases[] = {
      {"", true},
      {"/tmp/primes.log", true},
      {"/tmp/\xe7\xb4\xa0\xe6\x95\xb0.log", true},          // 素数
      {"\xf0\x9f\x98\x80 beyond the first plane", true},    // U+1F600
      {"latin-1 \xe9t\xe9", false},                         // bytes of another encoding
      {"\xff\xfe\x80\xbf", false},                          // never in UTF-8
      {"\xc0\xaf overlong slash", false},
      {"\xed\xa0\x80 encoded surrogate", false},
      {"cut \xe7\xb4", false},
      {"\xf4\x90\x80\x80 above U+10FFFF", false},
      {"\xed\xb2\x80 what an escape looks like in UTF-8", false},
  };
  for (const BytesCase& c : cases) {
    const QByteArray bytes(c.bytes);
    const QString text = TextFromBytes(bytes);
    EXPECT_EQ(BytesFromText(text), bytes) << c.bytes;
    if (c.validUtf8) {
      EXPECT_EQ(text, QString::fromUtf8(bytes)) << c.bytes;
    } else {
      EXPECT_NE(BytesFromText(QString::fromUtf8(bytes)), bytes) << "the plain decoding loses it";
    }
  }
}

TEST(ByteTextTest, ALoneSurrogateThatStandsForNoByteBecomesTheReplacement) {
  // A high surrogate without its pair, and a low one below the escapes.
  const QString text = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b") +
                       QChar(char16_t(0xDC41));
  EXPECT_EQ(BytesFromText(text), QByteArray("a\xef\xbf\xbd" "b\xef\xbf\xbd"));
}

}  // namespace
