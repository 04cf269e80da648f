// Every text the program can put in a control is visible whole at the
// template's size: the number edits at their maximums, the progress fields
// at the largest counts and times, every item of the drop-down lists, the
// buttons, check boxes, radio buttons and labels of both pages, of the
// window and of the about box. Only the start value (308 digits) and the
// file path may scroll.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <climits>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/about_dlg.h"
#include "shell/main_dlg.h"
#include "window_fixture.h"

namespace {

// Qt keeps this much between a line edit's contents rectangle and its text
// on either side, and the cursor takes a pixel after the last character.
constexpr int kLineEditInnerMargin = 2;
constexpr int kCursorWidth = 1;

int LineEditRoom(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  return contents.width() - margins.left() - margins.right() - 2 * kLineEditInnerMargin - kCursorWidth;
}

int ComboBoxRoom(const QComboBox* list, const QString& text) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.editable = false;
  option.frame = true;
  option.currentText = text;
  option.subControls = QStyle::SC_All;
  const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
  // The label is drawn a pixel in from either side of the field.
  return field.width() - 2;
}

int PushButtonRoom(const QPushButton* button) {
  return button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
}

std::string Name(const QWidget* widget, const QString& text) {
  return (QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + text +
          QStringLiteral("\""))
      .toStdString();
}

void ExpectTextFits(const QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    EXPECT_LE(metrics.horizontalAdvance(edit->text()), LineEditRoom(edit)) << Name(edit, edit->text());
  } else if (auto* list = qobject_cast<const QComboBox*>(widget)) {
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_LE(metrics.horizontalAdvance(list->itemText(i)), ComboBoxRoom(list, list->itemText(i)))
          << Name(list, list->itemText(i));
    }
  } else if (auto* button = qobject_cast<const QPushButton*>(widget)) {
    EXPECT_LE(metrics.horizontalAdvance(button->text()), PushButtonRoom(button)) << Name(button, button->text());
  } else if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
    auto* box = static_cast<const QAbstractButton*>(widget);
    EXPECT_LE(box->sizeHint().width(), box->width()) << Name(box, box->text());
  } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->text().isEmpty()) return;
    EXPECT_LE(label->sizeHint().width(), label->width()) << Name(label, label->text());
    EXPECT_LE(label->sizeHint().height(), label->height()) << Name(label, label->text());
  }
}

// Every control of a dialog; the edits named in scrolling may scroll.
void ExpectTextsFit(const CDialog& dialog, const std::vector<int>& scrolling = {}) {
  const DialogTemplate* controls = dialog.Template();
  ASSERT_NE(controls, nullptr);
  for (const ControlTemplate& control : controls->controls) {
    if (std::find(scrolling.begin(), scrolling.end(), control.id) != scrolling.end()) continue;
    if (control.id != IDC_STATIC) {
      ExpectTextFits(dialog.GetDlgItem(control.id));
    }
  }
  // The labels without an id.
  for (const QLabel* label : dialog.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    ExpectTextFits(label);
  }
}

class WindowTextsTest : public WindowFixture {};

TEST_F(WindowTextsTest, BothPagesShowTheirLargestValuesWhole) {
  RunWindow([&](CMainDlg& window) {
    CSearchPage& search = window.SearchPage();
    search.SetDlgItemText(1021, QString::number(INT32_MAX));
    search.SetDlgItemText(1027, QStringLiteral("100"));
    search.ShowProgress(UINT32_MAX, UINT32_MAX, UINT32_MAX);
    ASSERT_EQ(search.GetDlgItemText(1032), QStringLiteral("1193:02:47"));
    ExpectTextsFit(search, {1020, 1025});

    CBenchPage& bench = window.BenchPage();
    bench.SetDlgItemText(1004, QString::number(INT32_MAX));
    bench.SetDlgItemText(1051, QStringLiteral("134217727"));
    bench.SetDlgItemText(1038, QStringLiteral("3600"));
    bench.SetDlgItemText(1010, QStringLiteral("1024"));
    bench.SetDlgItemText(1006, QStringLiteral("100"));
    bench.ShowProgress(UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX);
    ExpectTextsFit(bench);
    ExpectTextsFit(window);
  });
}

TEST_F(WindowTextsTest, TheAboutBoxShowsTheLongestVersionLine) {
  CAboutDlg about;
  QTimer::singleShot(0, &about, [&] {
    about.SetDlgItemText(1047, QStringLiteral("Ver.65535.65535.65535.65535"));
    ExpectTextsFit(about);
    about.EndDialog(1);
  });
  about.DoModal();
}

}  // namespace
