// The up-down control: it steps the number in its buddy edit with the
// arrows and the buddy's Up and Down keys, clamps at its 32-bit range and
// writes plain integers.
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/qt/edit.h"
#include "platform/qt/up_down.h"

namespace {

// The fixture puts an edit and an up-down control in one shown window and joins them with
// SetBuddy. The tests then drive the pair from outside, by clicking the arrow buttons, pressing
// keys in the edit or calling the spin, and read the result back from the edit's text. Both
// controls are children of the window member, which deletes them, and each test gets a fresh set.
// The edit must hold the focus in an active window before keys are sent.
class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 60);
    edit = new CEdit(&window);
    edit->setGeometry(10, 10, 80, 24);
    spin = new CUpDown(&window);
    spin->setGeometry(90, 10, 14, 24);
    // Both geometries are set first, because attaching moves the spin and narrows the edit.
    spin->SetBuddy(edit);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
  }
  QToolButton* Arrow(Qt::ArrowType type) {
    for (QToolButton* button : spin->findChildren<QToolButton*>()) {
      if (button->arrowType() == type) return button;
    }
    return nullptr;
  }
  QWidget window;
  CEdit* edit = nullptr;
  CUpDown* spin = nullptr;
};

TEST_F(UpDownTest, AttachesAtTheBuddysRightEdgeWhichGivesUpItsWidth) {
  // The edit loses the spin's width, 80 - 14 = 66, and the spin moves from x 90 to 10 + 66 = 76,
  // so the pair still ends at 90.
  EXPECT_EQ(edit->geometry(), QRect(10, 10, 66, 24));
  EXPECT_EQ(spin->geometry(), QRect(76, 10, 14, 24));
  EXPECT_EQ(spin->GetBuddy(), edit);
}

TEST_F(UpDownTest, ArrowsAndKeysStepAndStopAtTheRange) {
  spin->SetRange32(1, 3);
  edit->setText("2");
  QTest::mouseClick(Arrow(Qt::UpArrow), Qt::LeftButton);
  EXPECT_EQ(edit->text(), QStringLiteral("3"));
  QTest::mouseClick(Arrow(Qt::UpArrow), Qt::LeftButton);
  EXPECT_EQ(edit->text(), QStringLiteral("3"));
  // Three presses from 3 give 2, 1 and again 1.
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  QTest::mouseClick(Arrow(Qt::DownArrow), Qt::LeftButton);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("2"));
}

TEST_F(UpDownTest, TheFull32BitRangeIsReachedWithoutThousandsSeparators) {
  const QLocale before;
  // German formatting would group digits as 1.000.000; the default locale is process-wide, so the
  // old one is put back at the end.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  spin->SetRange32(INT32_MIN, INT32_MAX);
  edit->setText("2147483646");
  QTest::keyClick(edit, Qt::Key_Up);
  // The second press starts at the largest 32-bit value, where adding one must clamp instead of
  // overflowing.
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("2147483647"));
  edit->setText("-2147483647");
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("-2147483648"));
  spin->SetRange32(1, 2147483647);
  spin->SetPos32(1000000);
  EXPECT_EQ(edit->text(), QStringLiteral("1000000"));
  EXPECT_EQ(spin->GetPos32(), 1000000);
  QLocale::setDefault(before);
}

TEST_F(UpDownTest, ATextThatIsNoNumberStepsFromTheLastPosition) {
  spin->SetRange32(1, 100);
  spin->SetPos32(40);
  edit->setText("");
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("41"));
  edit->setText("12a");
  // The text "12a" is rejected whole: the step goes from position 41 to 40, not from 12 to 11.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("40"));
  // A number outside the range is brought back into it.
  edit->setText("500");
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

TEST_F(UpDownTest, SettingTheRangeLeavesTheTextAloneAndADisabledSpinDoesNotStep) {
  edit->setText("0");
  spin->SetRange32(1, 100);
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
  QSignalSpy stepped(spin, &CUpDown::positionStepped);
  spin->setEnabled(false);
  QTest::keyClick(edit, Qt::Key_Up);
  spin->Step(+1);
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
  EXPECT_EQ(stepped.count(), 0);
  spin->setEnabled(true);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  ASSERT_EQ(stepped.count(), 1);
  // The signal's first argument is the new position, here 1 after stepping up from 0.
  EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);
}

}  // namespace
