// The plain rules behind the pages: a stored integer against its range, the
// log's trimming rule and the line breaks of the boxes' texts.
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/box_text.h"
#include "pages/display_lines.h"
#include "pages/log_window.h"
#include "pages/page_settings.h"
#include "platform/qt/profile.h"
#include "page_fixture.h"

namespace {

TEST(SettingRange, TheDefaultStandsInUncheckedForAnythingOutside) {
  struct Case {
    int value, min, max, defaultValue, expected;
  };
  const Case cases[] = {
      {5, 1, 10, 7, 5},       {1, 1, 10, 7, 1},      {10, 1, 10, 7, 10},
      {0, 1, 10, 7, 7},       {11, 1, 10, 7, 7},     {-1, 0, 3, 1, 1},
      // Signed comparison: a stored 0xFFFFFFFF is -1, below every minimum.
      {int(0xFFFFFFFFu), 0, 1024, 256, 256},
      // The default is not checked: more processors than the maximum.
      {0, 1, 100, 128, 128},
      {INT32_MIN, INT32_MIN, INT32_MAX, 0, INT32_MIN},
  };
  for (const Case& c : cases) {
    // Both bounds belong to the range: 1 and 10 pass for 1..10, while 0 and 11 give the default 7.
    EXPECT_EQ(IntInRangeOr(c.value, c.min, c.max, c.defaultValue), c.expected)
        << c.value << " in " << c.min << ".." << c.max;
  }
}

class SettingRead : public PageFixture {};

TEST_F(SettingRead, ReadsTheSectionsEntryOrTheDefault) {
  // Nothing is stored yet, so the default comes back.
  EXPECT_EQ(ReadSettingInt("Search", "Count", 1, 2147483647, 100000), 100000);
  WriteProfileInt("Search", "Count", 42);
  WriteProfileInt("Bench", "Count", 0);
  EXPECT_EQ(ReadSettingInt("Search", "Count", 1, 2147483647, 100000), 42);
  // The stored 0 lies below the minimum 1, so the default replaces it; the 42 under Search shows
  // that equal keys in two sections stay apart.
  EXPECT_EQ(ReadSettingInt("Bench", "Count", 1, 2147483647, 100000), 100000);
  WriteProfileInt("Search", "Output", -1);
  EXPECT_EQ(ReadSettingInt("Search", "Output", 0, 3, 1), 1);

  EXPECT_EQ(ReadSettingString("Search", "File", "none"), QStringLiteral("none"));
  WriteProfileString("Search", "File", "");
  EXPECT_EQ(ReadSettingString("Search", "File", "none"), QString()) << "an empty text is a text";
  // Full-width digits must come back unchanged, because reading a text setting does not judge its
  // content.
  WriteProfileString("Search", "StartValue", "１２３");
  EXPECT_EQ(ReadSettingString("Search", "StartValue", "2"), QStringLiteral("１２３"));
}

TEST(LogTrimming, DropsTheFirstLineOnlyPastOneHundredDisplayLines) {
  EXPECT_FALSE(LogIsFull(1));
  EXPECT_FALSE(LogIsFull(100));
  // The limit is exclusive: 100 display lines are still allowed and the 101st makes the log full.
  EXPECT_TRUE(LogIsFull(101));

  EXPECT_EQ(DropFirstLine("a\nb\n"), QStringLiteral("b\n"));
  // The two characters "\r\n" go as one break; cutting after the "\r" alone would leave an empty
  // line in front of "b".
  EXPECT_EQ(DropFirstLine("a\r\nb"), QStringLiteral("b"));
  EXPECT_EQ(DropFirstLine("\nb"), QStringLiteral("b"));
  // Without a break there is no complete first line to drop, so the text stays whole.
  EXPECT_EQ(DropFirstLine("no break"), QStringLiteral("no break"));
  EXPECT_EQ(DropFirstLine(""), QString());
}

TEST(BoxText, LineBreaksComeBackAsCrLf) {
  EXPECT_EQ(BoxTextWithCrLf("7\n中止しました。\n"), QStringLiteral("7\r\n中止しました。\r\n"));
  EXPECT_EQ(BoxTextWithCrLf(""), QString());
  EXPECT_EQ(BoxTextWithCrLf("one"), QStringLiteral("one"));

  // What a box makes of the program's "\r\n": one break, given back as "\r\n".
  QPlainTextEdit box;
  box.setPlainText("\r\n中止しました。\r\n");
  // The three blocks are the empty text before the first break, the message, and the empty text
  // after the last break.
  EXPECT_EQ(box.document()->blockCount(), 3);
  EXPECT_EQ(BoxTextWithCrLf(box.toPlainText()), QStringLiteral("\r\n中止しました。\r\n"));
}

TEST(DisplayLines, CountTheEmptyTextAndTheLineAfterAFinalBreak) {
  QPlainTextEdit box;
  box.resize(300, 200);
  EXPECT_EQ(DisplayLineCount(&box), 1);
  box.setPlainText("a\r\n");
  EXPECT_EQ(DisplayLineCount(&box), 2);
  // The empty line between the two adjacent breaks counts too: "a", "b", "" and "c" make 4.
  box.setPlainText("a\r\nb\r\n\r\nc");
  EXPECT_EQ(DisplayLineCount(&box), 4);
}

TEST(DisplayLines, AWrappedLineCountsOncePerDisplayLineAlsoBeforeTheBoxIsShown) {
  const QString longLine = QString("計算回数: 100000 回 ").repeated(20);
  QPlainTextEdit hidden;
  hidden.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  hidden.resize(300, 200);
  hidden.setPlainText(longLine);
  // Counted while the box has never been shown, so the count must not depend on a layout that
  // showing would trigger.
  const int hiddenCount = DisplayLineCount(&hidden);

  QPlainTextEdit shown;
  shown.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  shown.resize(300, 200);
  shown.setPlainText(longLine);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  // Twenty repeats are far wider than 300 pixels. Requiring at least 4 lines proves that wrapping
  // happened without tying the test to a font, and both boxes share size and text so that their
  // counts can be compared.
  EXPECT_GE(DisplayLineCount(&shown), 4);
  EXPECT_EQ(hiddenCount, DisplayLineCount(&shown));
}

}  // namespace
