// What the user may enter into an edit: digits only, and the typing limit.
// Both bind the keyboard (and pasting), never the program's own setText.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/edit.h"

namespace {

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
  }
  // A key press carrying text that no key of QTest's ASCII table has.
  void Type(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
  }
  void Commit(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&edit, &event);
  }
  CEdit edit;
};

TEST_F(EditTest, DigitsOnlyTakesNothingButDigitsFromTheKeyboard) {
  edit.SetDigitsOnly(true);
  QTest::keyClicks(&edit, "1a2-3 4.x");
  Type(QStringLiteral("５"));
  EXPECT_EQ(edit.text(), QStringLiteral("1234"));
  // Editing keys still work.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), QStringLiteral("23"));
  // An input method's text is filtered as well.
  Commit(QStringLiteral("9九9"));
  EXPECT_EQ(edit.text(), QStringLiteral("9923"));
}

TEST_F(EditTest, DigitsOnlyLeavesTheProgramsTextAlone) {
  edit.SetDigitsOnly(true);
  for (const QString& text : {QStringLiteral(""), QStringLiteral(" -12a "), QStringLiteral("検索")}) {
    edit.setText(text);
    EXPECT_EQ(edit.text(), text);
  }
}

TEST_F(EditTest, TheTypingLimitStopsTheUserButKeepsALongerSetText) {
  edit.SetLimitText(5);
  QTest::keyClicks(&edit, "1234567");
  EXPECT_EQ(edit.text(), QStringLiteral("12345"));

  edit.setText(QStringLiteral("123456789"));
  EXPECT_EQ(edit.text(), QStringLiteral("123456789"));
  edit.end(false);
  QTest::keyClicks(&edit, "0");
  EXPECT_EQ(edit.text(), QStringLiteral("123456789"));
  // Deleting always works; typing over a selection counts what stays.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), QStringLiteral("12345678"));
  edit.setSelection(0, 4);
  QTest::keyClicks(&edit, "a");
  EXPECT_EQ(edit.text(), QStringLiteral("a5678"));
  Commit(QStringLiteral("bc"));
  EXPECT_EQ(edit.text(), QStringLiteral("a5678"));
}

TEST_F(EditTest, PastingIsCutToTheRoomLeft) {
  edit.SetLimitText(6);
  edit.setText(QStringLiteral("12"));
  edit.end(false);
  QApplication::clipboard()->setText(QStringLiteral("34567890"));
  QTest::keySequence(&edit, QKeySequence::Paste);
  EXPECT_EQ(edit.text(), QStringLiteral("123456"));
}

TEST_F(EditTest, WithoutLimitsEverythingGoesIn) {
  QTest::keyClicks(&edit, "a1-");
  EXPECT_EQ(edit.text(), QStringLiteral("a1-"));
  edit.SetLimitText(2);
  edit.SetLimitText(0);
  QTest::keyClicks(&edit, "bcd");
  EXPECT_EQ(edit.text(), QStringLiteral("a1-bcd"));
}

}  // namespace
