// The data exchange: the number step on its own, the messages, and a dialog
// whose steps run in both directions, stop at the first failure and leave
// the focus on the failing control with its text selected.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "platform/qt/data_exchange.h"
#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"
#include "platform/qt/exchange_checks.h"
#include "platform/qt/message_box.h"

namespace {

using K = ControlKind;

struct NumberCase {
  const char* name;
  QString text;
  bool ok;
  // Expected only when ok is true; a refused text must leave the caller's value as it was.
  uint32_t value;
};

TEST(NumberStep, ReadsLikeTheDialogsNumberFields) {
  // Thirty blanks put the 5 of the "digit at 32" row at character 31, the last one read, and its 6
  // at 32.
  const QString thirtyBlanks(30, QLatin1Char(' '));
  const NumberCase cases[] = {
      {"empty", "", false, 0},
      {"blanks only", " \t ", false, 0},
      {"zero", "0", true, 0},
      {"zero after blanks", "  0", true, 0},
      {"leading zeros", "007", true, 7},
      {"blanks around", " 12 ", true, 12},
      {"tabs around", "\t7\t", true, 7},
      {"minus", "-1", false, 0},
      {"minus after a blank", " -1", false, 0},
      {"minus zero", "-0", false, 0},
      {"plus", "+5", false, 0},
      {"letter after", "12a", false, 0},
      {"blank inside", "1 2", false, 0},
      {"hex", "0x10", false, 0},
      {"full-width digit", QString::fromUtf8("１"), false, 0},
      {"largest", "4294967295", true, 4294967295u},
      {"one past", "4294967296", true, 4294967295u},
      {"eleven digits", "99999999999", true, 4294967295u},
      {"thirty-one nines", QString(31, QLatin1Char('9')), true, 4294967295u},
      // Only 31 characters are read: what lies beyond them does not count.
      {"letter at 32", QStringLiteral("12") + QString(29, QLatin1Char(' ')) + "x", true, 12},
      {"digit at 32", thirtyBlanks + "5" + "6", true, 5},
      {"digits start at 32", QString(31, QLatin1Char(' ')) + "5", false, 0},
      {"zeros then a digit at 32", QString(31, QLatin1Char('0')) + "7", true, 0},
  };
  for (const NumberCase& c : cases) {
    // A marker that no row expects, so that a refusal which still wrote something would show.
    uint32_t value = 12345;
    const bool ok = ParseUnsignedStep(c.text, &value);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.name << ": a failure leaves the value alone";
  }
}

TEST(ExchangeMessages, NameTheBoundsAsUnsignedDecimals) {
  EXPECT_EQ(PositiveIntegerMessage(), QStringLiteral("正の整数を入力してください。"));
  EXPECT_EQ(IntegerRangeMessage(1, 100), QStringLiteral("1 から 100 までの整数を入力してください。"));
  // Read as signed, this bound would print as -1.
  EXPECT_EQ(IntegerRangeMessage(0, 4294967295u),
            QStringLiteral("0 から 4294967295 までの整数を入力してください。"));
  EXPECT_EQ(IntegerRangeMessage(1, 2147483647),
            QStringLiteral("1 から 2147483647 までの整数を入力してください。"));
  EXPECT_EQ(MaxCharsMessage(308), QStringLiteral("308 文字以内で入力してください。"));
}

// Steps in this order: name (text), count (number, 1..100), start (text,
// at most 5), level (list), odd (check), mode (radio group 60..62).
const DialogTemplate kForm{
    910, "入力", "ＭＳ Ｐゴシック", 9, 200, 120, false,
    {
        {50, K::Edit, "", {}, 5, 5, 80, 14, STYLE_NONE},
        {51, K::Edit, "", {}, 5, 22, 50, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
        {52, K::Spin, "", {}, 55, 22, 9, 14, STYLE_NONE},
        {53, K::Edit, "", {}, 5, 39, 80, 14, STYLE_DIGITS_ONLY},
        {54, K::DropDownList, "", {"低", "中", "高"}, 5, 56, 48, 50, STYLE_NONE},
        {55, K::CheckBox, "奇数のみ", {}, 60, 56, 40, 14, STYLE_NONE},
        {60, K::RadioButton, "甲", {}, 5, 75, 30, 14, STYLE_GROUP_START},
        {IDC_STATIC, K::Label, "間 :", {}, 40, 75, 20, 14, STYLE_NONE},
        {63, K::Edit, "", {}, 60, 75, 20, 14, STYLE_NONE},
        {61, K::RadioButton, "乙", {}, 85, 75, 30, 14, STYLE_NONE},
        {62, K::RadioButton, "丙", {}, 120, 75, 30, 14, STYLE_NONE},
        {64, K::RadioButton, "丁", {}, 155, 75, 30, 14, STYLE_GROUP_START},
    },
    false};

// The form under test. The field defaults differ from what the failure test types or picks, so a
// field that a step touched by mistake stands out.
class FormDialog : public CDialog {
 public:
  FormDialog() : CDialog(&kForm) {}

  QString name = "old";
  uint32_t count = 50;
  QString start = "2";
  int level = 1;
  int odd = 1;
  int mode = 0;
  // Exchanges that ran to the end without a failure.
  int steps = 0;

 protected:
  // Serves both directions; dx decides which. Each DDV check directly follows the DDX step for the
  // same control, because it judges the value just moved and blames that control when it fails.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 50, name);
    DDX_Text(dx, 51, count);
    DDV_MinMaxUInt(dx, count, 1, 100);
    DDX_Text(dx, 53, start);
    DDV_MaxChars(dx, start, 5);
    DDX_CBIndex(dx, 54, level);
    DDX_Check(dx, 55, odd);
    DDX_Radio(dx, 60, mode);
    // A failure does not leave this function: the remaining steps are still called and must do
    // nothing by themselves, and control arrives here to look at Failed.
    steps = dx->Failed() ? steps : steps + 1;
  }
};

class DataExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records each message and answers OK at once, so no real box opens and blocks the test.
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
      shown.push_back(request);
      return IDOK;
    });
    form.DoModalless();
  }
  // The handler holds a pointer to this fixture and must be gone before the fixture is.
  void TearDown() override { SetMessageBoxHandler({}); }

  // The focus tests need an active window. A fatal check ends only this helper, so callers wrap it
  // in ASSERT_NO_FATAL_FAILURE to stop as well.
  void Show() {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void SetText(int id, const QString& text) { form.SetDlgItemText(id, text); }

  struct Form : FormDialog {
    // Runs the start-up a modal run would, without the modal loop.
    void DoModalless() { OnInitDialog(); }
  } form;
  std::vector<MessageBoxRequest> shown;
};

TEST_F(DataExchangeTest, LoadWritesEveryFieldIntoItsControl) {
  // Far outside 1..100, yet loading shows no message: the range is checked on saving only.
  form.count = 4294967295u;
  form.start = "1234567890";  // longer than the typing limit of 5
  form.level = 2;
  form.odd = 1;
  form.mode = 2;
  ASSERT_TRUE(form.UpdateData(false));
  EXPECT_EQ(form.GetDlgItemText(50), QStringLiteral("old"));
  EXPECT_EQ(form.GetDlgItemText(51), QStringLiteral("4294967295"));
  EXPECT_EQ(form.GetDlgItemText(53), QStringLiteral("1234567890"));
  // The template sets no limit; the 5 comes from the DDV_MaxChars step, which has this effect when
  // loading.
  EXPECT_EQ(form.GetEdit(53)->GetLimitText(), 5);
  EXPECT_EQ(form.GetComboBox(54)->currentIndex(), 2);
  EXPECT_TRUE(form.GetCheckBox(55)->isChecked());
  EXPECT_FALSE(form.GetRadioButton(60)->isChecked());
  EXPECT_FALSE(form.GetRadioButton(61)->isChecked());
  EXPECT_TRUE(form.GetRadioButton(62)->isChecked());
  EXPECT_TRUE(shown.empty());
}

TEST_F(DataExchangeTest, LoadClearsWhatAnOutOfRangeValueCannotShow) {
  form.level = -1;
  form.odd = 5;
  form.mode = -1;
  // Checked by hand first, so that the -1 has a button to clear.
  form.GetRadioButton(61)->setChecked(true);
  ASSERT_TRUE(form.UpdateData(false));
  EXPECT_EQ(form.GetComboBox(54)->currentIndex(), -1);
  EXPECT_EQ(form.odd, 0);  // set to 0 before it is shown
  EXPECT_EQ(form.GetCheckBox(55)->checkState(), Qt::Unchecked);
  for (int id : {60, 61, 62}) EXPECT_FALSE(form.GetRadioButton(id)->isChecked()) << id;

  // 2 is the third state of a check box; the 5 above was no state at all and became 0.
  form.odd = 2;
  ASSERT_TRUE(form.UpdateData(false));
  EXPECT_EQ(form.GetCheckBox(55)->checkState(), Qt::PartiallyChecked);
}

TEST_F(DataExchangeTest, SaveReadsEveryControlIntoItsField) {
  SetText(50, "");
  // The blanks are skipped, and 100, the upper bound, is still inside the range.
  SetText(51, " 100 ");
  SetText(53, "");
  form.GetComboBox(54)->setCurrentIndex(-1);
  form.GetCheckBox(55)->setChecked(false);
  form.GetRadioButton(62)->setChecked(true);
  // 64 starts a group of its own, so checking it leaves 62 checked and the mode unaffected.
  form.GetRadioButton(64)->setChecked(true);  // another group
  ASSERT_TRUE(form.UpdateData(true));
  EXPECT_EQ(form.name, QString());
  EXPECT_EQ(form.count, 100u);
  EXPECT_EQ(form.start, QString());
  EXPECT_EQ(form.level, -1);
  EXPECT_EQ(form.odd, 0);
  // 60, 61, 62 count as 0, 1, 2: the label and edit between them do not.
  EXPECT_EQ(form.mode, 2);
  EXPECT_TRUE(shown.empty());

  // Nothing checked, as after loading a mode of -1.
  form.mode = -1;
  ASSERT_TRUE(form.UpdateData(false));
  // A value no button stands for, so the -1 below must come from the save.
  form.mode = 7;
  ASSERT_TRUE(form.UpdateData(true));
  EXPECT_EQ(form.mode, -1);
}

struct FailureCase {
  const char* name;
  const char* count;
  const char* start;
  const char* message;
  unsigned type;
  // Shows where the step failed: a text that is no number leaves the default 50, while 0, 101 or
  // the saturated 4294967295 is stored first and refused afterwards by the range check.
  uint32_t countAfter;  // the number field after the failed exchange
  int failingId;
};

TEST_F(DataExchangeTest, TheFirstFailingStepShowsItsMessageAndStopsTheRest) {
  const FailureCase cases[] = {
      {"empty count", "", "7", "正の整数を入力してください。", MB_OK | MB_ICONEXCLAMATION, 50, 51},
      {"negative count", "-1", "7", "正の整数を入力してください。", MB_OK | MB_ICONEXCLAMATION, 50, 51},
      {"count 0", "0", "7", "1 から 100 までの整数を入力してください。", MB_ICONEXCLAMATION, 0, 51},
      {"count 101", "101", "7", "1 から 100 までの整数を入力してください。", MB_ICONEXCLAMATION, 101, 51},
      {"saturated count", "99999999999", "7", "1 から 100 までの整数を入力してください。",
       MB_ICONEXCLAMATION, 4294967295u, 51},
      {"start too long", "100", "123456", "5 文字以内で入力してください。", MB_ICONEXCLAMATION, 100, 53},
  };
  for (const FailureCase& c : cases) {
    // A fresh dialog for each row, so the fields start from their defaults. Its start-up is not
    // run, so the controls are filled by hand below.
    FormDialog dialog;
    std::vector<MessageBoxRequest> messages;
    SetMessageBoxHandler([&](const MessageBoxRequest& request) {
      messages.push_back(request);
      return IDOK;
    });
    dialog.SetDlgItemText(50, "new");
    dialog.SetDlgItemText(51, QString::fromUtf8(c.count));
    dialog.SetDlgItemText(53, QString::fromUtf8(c.start));
    dialog.GetComboBox(54)->setCurrentIndex(0);
    dialog.GetCheckBox(55)->setChecked(false);
    dialog.GetRadioButton(61)->setChecked(true);

    EXPECT_FALSE(dialog.UpdateData(true)) << c.name;
    // Exactly one: the steps after the failure must not add messages of their own.
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(messages[0].type, c.type) << c.name;
    // The step before the failure took its value, the steps after it none.
    EXPECT_EQ(dialog.name, QStringLiteral("new")) << c.name;
    EXPECT_EQ(dialog.count, c.countAfter) << c.name;
    // When 53 fails, DDX_Text has already stored the long text in start and only the length check
    // refuses it, so the default is expected for the 51 rows alone.
    if (c.failingId == 51) {
      EXPECT_EQ(dialog.start, QStringLiteral("2")) << c.name;
    }
    EXPECT_EQ(dialog.level, 1) << c.name;
    EXPECT_EQ(dialog.odd, 1) << c.name;
    EXPECT_EQ(dialog.mode, 0) << c.name;
    EXPECT_EQ(dialog.steps, 0) << c.name;
  }
}

TEST_F(DataExchangeTest, TheFailingEditGetsTheFocusWithItsWholeTextSelected) {
  ASSERT_NO_FATAL_FAILURE(Show());
  // Starts elsewhere, so that the focus has to be moved by the failure.
  form.GetEdit(50)->setFocus();
  SetText(51, "12a");
  EXPECT_FALSE(form.UpdateData(true));
  EXPECT_EQ(QApplication::focusWidget(), form.GetEdit(51));
  EXPECT_EQ(form.GetEdit(51)->selectedText(), QStringLiteral("12a"));

  // The number is now valid, which lets the exchange get as far as the text at 53.
  SetText(51, "40");
  SetText(53, "1234567");
  form.GetEdit(50)->setFocus();
  EXPECT_FALSE(form.UpdateData(true));
  EXPECT_EQ(QApplication::focusWidget(), form.GetEdit(53));
  EXPECT_EQ(form.GetEdit(53)->selectedText(), QStringLiteral("1234567"));
  EXPECT_EQ(form.count, 40u);
  ASSERT_EQ(shown.size(), 2u);
}

TEST_F(DataExchangeTest, ALoadedLongTextIsShownWholeYetTypingStopsAtTheLimit) {
  form.start = "12345678";
  ASSERT_TRUE(form.UpdateData(false));
  ASSERT_NO_FATAL_FAILURE(Show());
  CEdit* edit = form.GetEdit(53);
  EXPECT_EQ(edit->text(), QStringLiteral("12345678"));
  // Typing cannot lengthen it; the next save refuses it with its message.
  edit->setFocus();
  // Puts the cursor at the end with nothing selected, so a typed key would append, not replace.
  edit->end(false);
  QTest::keyClicks(edit, "9");
  EXPECT_EQ(edit->text(), QStringLiteral("12345678"));
  EXPECT_FALSE(form.UpdateData(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("5 文字以内で入力してください。"));
  // Cut to the limit, it passes.
  edit->selectAll();
  // Typing replaces the selection and stops at 5 characters: the 6 and the 7 are dropped.
  QTest::keyClicks(edit, "1234567");
  EXPECT_EQ(edit->text(), QStringLiteral("12345"));
  EXPECT_TRUE(form.UpdateData(true));
  EXPECT_EQ(form.start, QStringLiteral("12345"));
}

}  // namespace
