// The dialog layer: dialog units to pixels, the controls of a template found
// by id with their kind, text and style, the tab order, spins and radio
// groups, child pages, and what Enter, Esc and closing do.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/dialog.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/edit.h"
#include "platform/qt/message_box.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/tab_control.h"
#include "platform/qt/up_down.h"

namespace {

using K = ControlKind;

// This face may be missing where the tests run; DialogFont then supplies another, so the expected
// geometry is computed from the dialog's actual font.
constexpr const char* kFace = "ＭＳ Ｐゴシック";

// One of every kind. Labels, group boxes, lines and spins take no focus.
const DialogTemplate kEveryKind{
    900, "検査", kFace, 9, 200, 150, false,
    {
        {IDC_STATIC, K::GroupBox, "範囲", {}, 5, 5, 190, 60, STYLE_GROUP_START},
        {IDC_STATIC, K::Label, "開始値 :", {}, 10, 15, 30, 14, STYLE_RIGHT_ALIGNED},
        {10, K::Edit, "", {}, 45, 15, 100, 14, STYLE_DIGITS_ONLY | STYLE_AUTO_HSCROLL},
        {11, K::Edit, "", {}, 45, 32, 50, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
        {12, K::Spin, "", {}, 95, 32, 9, 14, STYLE_NONE},
        {13, K::CheckBox, "奇数のみ", {}, 110, 32, 40, 14, STYLE_NONE},
        {14, K::RadioButton, "一", {}, 10, 48, 30, 14, STYLE_GROUP_START},
        {15, K::RadioButton, "二", {}, 45, 48, 30, 14, STYLE_NONE},
        {16, K::RadioButton, "三", {}, 80, 48, 30, 14, STYLE_GROUP_START},
        {17, K::DropDownList, "", {"低", "中", "高"}, 10, 70, 48, 50, STYLE_NONE},
        {18, K::Edit, "", {}, 60, 70, 60, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
        {IDC_STATIC, K::SunkenLine, "", {}, 0, 88, 200, 1, STYLE_NONE},
        {19, K::Edit, "", {}, 5, 92, 190, 30, STYLE_MULTI_LINE | STYLE_READ_ONLY | STYLE_WORD_WRAP | STYLE_VSCROLL},
        {20, K::PushButton, "参照...", {}, 5, 130, 50, 14, STYLE_NONE},
        {21, K::DefaultPushButton, "実行", {}, 60, 130, 50, 14, STYLE_NONE},
        {22, K::TabControl, "", {}, 120, 125, 70, 20, STYLE_NONE},
    },
    false};

// Serves both as a child page and, in one test, as a window of its own. It has no default button,
// so Enter in its single-line edit goes to OnOK.
const DialogTemplate kPage{
    901, "", kFace, 9, 100, 60, true,
    {
        {30, K::Edit, "", {}, 5, 5, 60, 14, STYLE_NONE},
        {31, K::Edit, "", {}, 5, 22, 90, 30, STYLE_MULTI_LINE | STYLE_READ_ONLY},
        {32, K::PushButton, "参照...", {}, 70, 5, 25, 14, STYLE_NONE},
    },
    false};

// The controls start 80 units down, below the 60 units of kPage, so a page at the top left does
// not cover them.
const DialogTemplate kHost{
    902, "親", kFace, 9, 120, 100, false,
    {
        {40, K::Edit, "", {}, 5, 80, 40, 14, STYLE_NONE},
        {41, K::DefaultPushButton, "実行", {}, 60, 80, 50, 14, STYLE_NONE},
    },
    false};

// A dialog that counts what reaches its virtual operations.
class ProbeDialog : public CDialog {
 public:
  // With endOnCancel false the dialog counts a cancel request but stays open.
  explicit ProbeDialog(const DialogTemplate* t, bool endOnCancel = true)
      : CDialog(t), m_endOnCancel(endOnCancel) {}

  int initCalls = 0;
  int okCalls = 0;
  int cancelCalls = 0;
  int loadExchanges = 0;

  // Shared by several dialogs, so their order of destruction can be compared. Not owned; may be
  // null.
  std::vector<const ProbeDialog*>* destroyLog = nullptr;

  using CDialog::ConnectClicked;

 protected:
  bool OnInitDialog() override {
    ++initCalls;
    // The base must run: it performs the load exchange that loadExchanges counts.
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override;
  void OnDestroy() override {
    if (destroyLog) destroyLog->push_back(this);
  }
  // Leaves the base out, so Enter can be counted without ending the dialog.
  void OnOK() override { ++okCalls; }
  void OnCancel() override {
    ++cancelCalls;
    if (m_endOnCancel) CDialog::OnCancel();
  }

 private:
  bool m_endOnCancel;
};

}  // namespace

#include "platform/qt/data_exchange.h"

// Only declared in the class above: calling SaveAndValidate needs the complete CDataExchange type,
// which the include just before brings in.
void ProbeDialog::DoDataExchange(CDataExchange* dx) {
  if (!dx->SaveAndValidate()) ++loadExchanges;
}

namespace {

// Key and focus tests depend on an active window. The ASSERT ends only this helper, so callers
// wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

}  // namespace

// Multiplies, then divides with rounding to the nearest, ties going outward: 5 * 6 / 4 = 7.5 gives
// 8 and -3 * 6 / 4 = -4.5 gives -5. The product may pass 32 bits, as 6000000000 does, and a zero
// divisor yields -1.
TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero) {
  struct Case { int a, b, c, expected; };
  const Case cases[] = {
      {5, 6, 4, 8},     // 7.5
      {3, 6, 4, 5},     // 4.5
      {2, 6, 4, 3},     // 3
      {1, 7, 8, 1},     // 0.875
      {1, 3, 8, 0},     // 0.375
      {-3, 6, 4, -5},   // -4.5
      {7, 1, 0, -1},    // no divisor
      {2000000000, 3, 4, 1500000000},  // product beyond 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  }
}

TEST(DialogUnits, EdgesMapOnTheirOwnSoNeighboursStillTouch) {
  static_assert(kWidthScaleNumerator == 11 && kWidthScaleDenominator == 8, "the figures below");
  const DialogBaseUnits units{7, 13};
  // 5,5 240x310 with 7 and 13 pixel units, widths 11/8 of the font's:
  // 5 * 77 / 32 = 12.03 -> 12, 5 * 13 / 8 = 8.125 -> 8,
  // 245 * 77 / 32 = 589.53 -> 590, 315 * 13 / 8 = 511.875 -> 512.
  EXPECT_EQ(MapDialogRect(QRect(5, 5, 240, 310), units), QRect(QPoint(12, 8), QPoint(589, 511)));
  // Edit 45..95 and spin 95..104 share the edge at 95 whatever the rounding.
  QRect edit = MapDialogRect(QRect(45, 40, 50, 14), units);
  QRect spin = MapDialogRect(QRect(95, 40, 9, 14), units);
  // right() names the last pixel inside, hence the + 1. The shared edge is 95 * 77 / 32 = 228.59
  // -> 229 for both. Rounding position and width apart would give 108 + 120 = 228 for the edit's
  // end and open a gap of one pixel.
  EXPECT_EQ(edit.right() + 1, spin.left());
}

TEST(DialogUnits, DialogFontFallsBackToAJapaneseProportionalGothic) {
  QFont font = DialogFont(kFace, 9);
  EXPECT_EQ(font.pointSize(), 9);
  QFontInfo info(font);
  EXPECT_TRUE(info.family().contains(QStringLiteral("IPAPGothic")) ||
              info.family().contains(QStringLiteral("ＭＳ Ｐゴシック")))
      << info.family().toStdString();
  QFontMetrics metrics(font);
  EXPECT_TRUE(metrics.inFont(QChar(0x691C)));  // 検
  EXPECT_TRUE(metrics.inFont(QChar(0x30AB)));  // カ
  EXPECT_TRUE(metrics.inFont(QChar(0xFF7D)));  // half-width ｽ
}

TEST(Dialog, ControlsSitWhereTheFontsUnitsPutThem) {
  CDialog dialog(&kEveryKind);
  QFontMetrics metrics(dialog.font());
  const int advance =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Mean width of the 52 letters, rounded: an advance of 364 gives 364 / 26 = 14 and (14 + 1) / 2
  // = 7.
  const int cx = (advance / 26 + 1) / 2;
  const int cy = metrics.height();
  ASSERT_GT(cx, 0);
  EXPECT_EQ(dialog.BaseUnits().cx, cx);
  EXPECT_EQ(dialog.BaseUnits().cy, cy);

  // Rounds du * unit / div to the nearest pixel in integers: px(5, 77, 32) is (770 + 32) / 64 =
  // 12.
  auto px = [](int du, int unit, int div) { return (du * unit * 2 + div) / (2 * div); };
  // Across, the units are widened by a fixed ratio.
  const int across = cx * kWidthScaleNumerator;
  const int acrossDiv = 4 * kWidthScaleDenominator;
  EXPECT_EQ(dialog.size(), QSize(px(200, across, acrossDiv), px(150, cy, 8)));
  // The check box 110,32 40x14.
  QWidget* box = dialog.GetDlgItem(13);
  ASSERT_NE(box, nullptr);
  // Each edge is mapped by itself: right is 110 + 40 = 150 and bottom 32 + 14 = 46. QRect corners
  // lie inside the rectangle, so 1 comes off.
  EXPECT_EQ(box->geometry(), QRect(QPoint(px(110, across, acrossDiv), px(32, cy, 8)),
                                   QPoint(px(150, across, acrossDiv) - 1, px(46, cy, 8) - 1)));
  // Proportions: the 190-unit box is 190/60 times the 60-unit edit, to a pixel.
  const double ratio = double(dialog.GetDlgItem(19)->width()) / dialog.GetDlgItem(18)->width();
  EXPECT_NEAR(ratio, 190.0 / 60.0, 2.0 / dialog.GetDlgItem(18)->width() * ratio);
}

TEST(Dialog, EveryControlIsFoundByIdWithItsKindTextAndStyle) {
  CDialog dialog(&kEveryKind);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("検査"));
  EXPECT_TRUE(dialog.isWindow());

  CEdit* start = dialog.GetEdit(10);
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->DigitsOnly());
  EXPECT_FALSE(start->alignment() & Qt::AlignRight);
  CEdit* count = dialog.GetEdit(11);
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->alignment() & Qt::AlignRight);
  CEdit* figure = dialog.GetEdit(18);
  ASSERT_NE(figure, nullptr);
  EXPECT_TRUE(figure->isReadOnly());
  EXPECT_FALSE(figure->DigitsOnly());

  ASSERT_NE(dialog.GetUpDown(12), nullptr);
  // The template names no partner: the spin takes the edit placed just before it.
  EXPECT_EQ(dialog.GetUpDown(12)->GetBuddy(), count);
  ASSERT_NE(dialog.GetCheckBox(13), nullptr);
  EXPECT_EQ(dialog.GetCheckBox(13)->text(), QStringLiteral("奇数のみ"));
  ASSERT_NE(dialog.GetRadioButton(15), nullptr);
  EXPECT_EQ(dialog.GetDlgItemText(15), QStringLiteral("二"));

  QComboBox* list = dialog.GetComboBox(17);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isEditable());
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(2), QStringLiteral("高"));
  EXPECT_EQ(list->currentIndex(), -1);
  // Closed, the list is one line high, not the 50 units of its opened list.
  EXPECT_LT(list->height(), dialog.MapDialogRect(QRect(0, 0, 1, 50)).height() / 2);

  CMultiLineEdit* box = dialog.GetMultiLineEdit(19);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isReadOnly());
  EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  ASSERT_NE(dialog.GetPushButton(20), nullptr);
  EXPECT_FALSE(dialog.GetPushButton(20)->isDefault());
  ASSERT_NE(dialog.GetPushButton(21), nullptr);
  EXPECT_TRUE(dialog.GetPushButton(21)->isDefault());
  EXPECT_NE(dialog.GetTabCtrl(22), nullptr);

  // Several controls share IDC_STATIC, so it identifies none of them and the lookup gives null.
  EXPECT_EQ(dialog.GetDlgItem(IDC_STATIC), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(99), nullptr);
  EXPECT_EQ(dialog.GetEdit(13), nullptr);  // a check box is no edit
  // The controls without an id are there all the same.
  EXPECT_EQ(dialog.findChildren<QGroupBox*>().size(), 1);
  EXPECT_EQ(dialog.findChildren<QLabel*>().front()->text(), QStringLiteral("開始値 :"));
  EXPECT_TRUE(dialog.findChildren<QLabel*>().front()->alignment() & Qt::AlignRight);
}

TEST(Dialog, UnknownTemplateGivesAnEmptyDialog) {
  CDialog dialog(12345);
  EXPECT_EQ(dialog.Template(), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(1), nullptr);
  // Nothing here would call EndDialog, so DoModal has to give up at once with -1.
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(Dialog, TabVisitsTheControlsInTemplateOrder) {
  ProbeDialog dialog(&kEveryKind);
  // Makes the group's tab stop certain; 15 must then be passed over.
  dialog.GetRadioButton(14)->setChecked(true);
  ASSERT_NO_FATAL_FAILURE(ShowActive(&dialog));
  dialog.GetEdit(10)->setFocus();
  // A radio group is one stop, at its checked button: 14 stands for 14 and 15.
  const std::vector<int> expected{10, 11, 13, 14, 16, 17, 18, 19, 20, 21, 22, 10};
  std::vector<int> visited{10};
  for (size_t i = 1; i < expected.size(); ++i) {
    // Sent to whichever widget has the focus now, so each step starts where the last one ended.
    // The final Tab goes from 22 back to 10.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    int id = 0;
    for (int candidate : expected) {
      QWidget* control = dialog.GetDlgItem(candidate);
      // A control may pass its focus on to an inner widget; the proxy then counts as the control.
      // If nothing matches, the id stays 0 and the comparison fails.
      if (control == QApplication::focusWidget() || control->focusProxy() == QApplication::focusWidget()) {
        id = candidate;
      }
    }
    visited.push_back(id);
  }
  EXPECT_EQ(visited, expected);
}

TEST(Dialog, ASpinSitsAtTheRightEdgeOfTheEditBeforeIt) {
  CDialog dialog(&kEveryKind);
  CEdit* edit = dialog.GetEdit(11);
  CUpDown* spin = dialog.GetUpDown(12);
  const QRect templateEdit = dialog.MapDialogRect(QRect(45, 32, 50, 14));
  // The edit gives up the spin's width; together they fill the edit's place.
  EXPECT_EQ(edit->x(), templateEdit.x());
  EXPECT_EQ(spin->geometry().right(), templateEdit.right());
  EXPECT_EQ(edit->geometry().right() + 1, spin->x());
  // A slim arrow column, as wide as the font is high.
  EXPECT_EQ(spin->width(), QFontMetrics(dialog.font()).height());
  // The 9 units in the template do not set the width; the font does.
  EXPECT_LT(spin->width(), dialog.MapDialogRect(QRect(95, 0, 9, 1)).width());
  EXPECT_EQ(spin->y(), edit->y());
  EXPECT_EQ(spin->height(), edit->height());
}

TEST(Dialog, RadioButtonsExcludeEachOtherOnlyWithinTheirGroup) {
  CDialog dialog(&kEveryKind);
  ASSERT_NO_FATAL_FAILURE(ShowActive(&dialog));
  QRadioButton* one = dialog.GetRadioButton(14);
  QRadioButton* two = dialog.GetRadioButton(15);
  QRadioButton* three = dialog.GetRadioButton(16);
  // On the round indicator: the button is wider than its text.
  auto click = [](QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2)); };
  click(one);
  // 16 starts a new group, so this must not clear 14.
  click(three);
  EXPECT_TRUE(one->isChecked());
  EXPECT_TRUE(three->isChecked());
  click(two);
  EXPECT_FALSE(one->isChecked());
  EXPECT_TRUE(two->isChecked());
  EXPECT_TRUE(three->isChecked());
}

TEST(Dialog, ConnectClickedCallsTheHandlerOfThatButton) {
  ProbeDialog dialog(&kEveryKind);
  int browse = 0;
  int check = 0;
  dialog.ConnectClicked(20, [&] { ++browse; });
  dialog.ConnectClicked(13, [&] { ++check; });
  ASSERT_NO_FATAL_FAILURE(ShowActive(&dialog));
  QTest::mouseClick(dialog.GetPushButton(20), Qt::LeftButton);
  QTest::mouseClick(dialog.GetCheckBox(13), Qt::LeftButton);
  // Clears the box again: the handler runs on each click, whatever the new state, hence 2.
  QTest::mouseClick(dialog.GetCheckBox(13), Qt::LeftButton);
  EXPECT_EQ(browse, 1);
  EXPECT_EQ(check, 2);
}

TEST(Dialog, ModalRunInitialisesOnceAndReturnsTheResult) {
  ProbeDialog dialog(&kEveryKind);
  // Queued beforehand because DoModal blocks; the timer fires once its event loop runs.
  QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(IDOK); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(7); });
  EXPECT_EQ(dialog.DoModal(), 7);
  // Still 1 after two runs: the second reuses the initialised dialog.
  EXPECT_EQ(dialog.initCalls, 1);
  // The base initialisation runs the load-direction exchange.
  EXPECT_EQ(dialog.loadExchanges, 1);
}

TEST(Dialog, EnterPressesTheDefaultButtonOrTheFocusedOne) {
  ProbeDialog dialog(&kEveryKind);
  int runs = 0;
  int browses = 0;
  dialog.ConnectClicked(21, [&] { ++runs; });
  dialog.ConnectClicked(20, [&] { ++browses; });
  ASSERT_NO_FATAL_FAILURE(ShowActive(&dialog));

  dialog.GetEdit(11)->setFocus();
  // The focus is in an edit, so Enter goes to the default button 21.
  QTest::keyClick(dialog.GetEdit(11), Qt::Key_Return);
  EXPECT_EQ(runs, 1);
  dialog.GetCheckBox(13)->setFocus();
  // The keypad's Enter has a key code of its own and must act the same. A focused check box does
  // not take Enter for itself.
  QTest::keyClick(dialog.GetCheckBox(13), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(runs, 2);

  dialog.GetPushButton(20)->setFocus();
  // A focused push button takes the place of the default one, so runs stays at 2.
  QTest::keyClick(dialog.GetPushButton(20), Qt::Key_Return);
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(runs, 2);

  // Enter typed into a multi-line box stays in the box.
  dialog.GetMultiLineEdit(19)->setFocus();
  QTest::keyClick(dialog.GetMultiLineEdit(19), Qt::Key_Return);
  EXPECT_EQ(runs, 2);

  // A disabled default button makes Enter do nothing.
  dialog.GetPushButton(21)->setEnabled(false);
  dialog.GetEdit(11)->setFocus();
  QTest::keyClick(dialog.GetEdit(11), Qt::Key_Return);
  EXPECT_EQ(runs, 2);
  // OnOK is the fallback for a dialog without a default button; a disabled one does not bring it
  // into play.
  EXPECT_EQ(dialog.okCalls, 0);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(Dialog, EnterWithoutADefaultButtonCallsOnOK) {
  ProbeDialog plain(&kPage);
  ASSERT_NO_FATAL_FAILURE(ShowActive(&plain));
  plain.GetEdit(30)->setFocus();
  QTest::keyClick(plain.GetEdit(30), Qt::Key_Return);
  EXPECT_EQ(plain.okCalls, 1);
}

TEST(Dialog, EscCallsOnCancelWhichEndsTheDialog) {
  ProbeDialog dialog(&kEveryKind);
  ASSERT_NO_FATAL_FAILURE(ShowActive(&dialog));
  dialog.GetEdit(10)->setFocus();
  // OnCancel of ProbeDialog passes on to the base, which hides the dialog and sets the IDCANCEL
  // result.
  QTest::keyClick(dialog.GetEdit(10), Qt::Key_Escape);
  EXPECT_EQ(dialog.cancelCalls, 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST(Dialog, CloseAsksOnCancelAndStaysOpenWhenItDoesNothing) {
  ProbeDialog stays(&kEveryKind, false);
  ASSERT_NO_FATAL_FAILURE(ShowActive(&stays));
  // close() reports a refusal with false: OnCancel was asked and did not end the dialog.
  EXPECT_FALSE(stays.close());
  EXPECT_EQ(stays.cancelCalls, 1);
  EXPECT_TRUE(stays.isVisible());

  ProbeDialog ends(&kEveryKind, true);
  ASSERT_NO_FATAL_FAILURE(ShowActive(&ends));
  EXPECT_TRUE(ends.close());
  // Ending the dialog from inside the close must not ask a second time.
  EXPECT_EQ(ends.cancelCalls, 1);
  EXPECT_FALSE(ends.isVisible());
}

TEST(Dialog, AChildPageLivesHiddenInsideItsParentUntilShown) {
  CDialog host(&kHost);
  // Declared after the host so that it is destroyed first: a Qt parent deletes its remaining
  // children, and this one lives on the stack.
  ProbeDialog page(&kPage, false);
  ASSERT_TRUE(page.Create(&host));
  EXPECT_FALSE(page.Create(&host));  // once only
  EXPECT_EQ(page.initCalls, 1);
  EXPECT_FALSE(page.isWindow());
  EXPECT_EQ(page.parentWidget(), &host);
  EXPECT_EQ(page.pos(), QPoint(0, 0));
  ASSERT_NO_FATAL_FAILURE(ShowActive(&host));
  // Qt shows child widgets along with their parent unless they have been hidden explicitly; the
  // page must stay out of sight.
  EXPECT_FALSE(page.isVisible());
  page.show();
  EXPECT_TRUE(page.isVisible());
  EXPECT_EQ(page.window(), &host);
}

TEST(Dialog, EnterAndEscInAChildPageNeitherCloseItNorReachTheParent) {
  // Esc is only counted here, so one that leaked through from the page shows in cancelCalls and
  // the host stays open for the later checks.
  ProbeDialog host(&kHost, false);
  int runs = 0;
  host.ConnectClicked(41, [&] { ++runs; });
  ProbeDialog page(&kPage, false);
  ASSERT_TRUE(page.Create(&host));
  page.move(0, 0);
  page.show();
  ASSERT_NO_FATAL_FAILURE(ShowActive(&host));

  // 30 is a single-line edit and 31 a read-only multi-line box, which treat Enter differently and
  // Esc alike.
  for (int id : {30, 31}) {
    QWidget* control = page.GetDlgItem(id);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Return);
    QTest::keyClick(control, Qt::Key_Escape);
  }
  EXPECT_TRUE(page.isVisible());
  EXPECT_TRUE(host.isVisible());
  // A leaked Enter would have pressed the host's default button 41.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(host.cancelCalls, 0);
  // Enter in the single-line edit reached the page's OnOK, the box's did not.
  EXPECT_EQ(page.okCalls, 1);
  // One Esc from each of the two controls.
  EXPECT_EQ(page.cancelCalls, 2);

  // The window's own controls still press its default button.
  host.GetEdit(40)->setFocus();
  QTest::keyClick(host.GetEdit(40), Qt::Key_Return);
  EXPECT_EQ(runs, 1);
}

TEST(Dialog, TheEndOfAModalRunDestroysTheWindowThenItsPagesOnce) {
  // Declared first so that it outlives the dialogs holding its address.
  std::vector<const ProbeDialog*> log;
  ProbeDialog host(&kHost);
  host.destroyLog = &log;
  {
    // The block ends the page's life before the host's, which keeps the host from deleting a child
    // on the stack.
    ProbeDialog page(&kPage, false);
    page.destroyLog = &log;
    ASSERT_TRUE(page.Create(&host));
    QTimer::singleShot(0, &host, [&] { host.EndDialog(IDOK); });
    EXPECT_EQ(host.DoModal(), IDOK);
    // Both entries are there as soon as DoModal returns, the window ahead of its page, though
    // neither object has been destructed yet.
    EXPECT_EQ(log, (std::vector<const ProbeDialog*>{&host, &page}));
    // A window already destroyed does not call OnDestroy again, so the log stays at 2.
    page.DestroyWindow();
    host.DestroyWindow();
    EXPECT_EQ(log.size(), 2u);
  }
}
