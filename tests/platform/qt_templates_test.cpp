// The program's four dialog templates built into dialogs: every control is
// there by its id with the widget of its kind and its text, inside the
// dialog, in glyphs the dialog font has.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/tab_control.h"
#include "platform/qt/up_down.h"

namespace {

// The file builds each program template into a real CDialog and compares the widgets with the
// template records. The parameterized test walks the controls of one template: it first checks the
// glyphs of all texts and list items, then finds each control with its own id and checks its
// class, place and text. IsOfKind holds the mapping from a control's kind to the Qt class expected
// for it. The last test creates dialogs directly to check parenting, size and window buttons.
bool IsOfKind(QWidget* widget, const ControlTemplate& control) {
  switch (control.kind) {
    case ControlKind::Edit:
      // The multi-line style bit, not the kind, decides which of the two edit classes is wanted.
      return (control.style & STYLE_MULTI_LINE) ? qobject_cast<CMultiLineEdit*>(widget) != nullptr
                                                : qobject_cast<CEdit*>(widget) != nullptr;
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      // QAbstractButton is the common Qt base of push buttons, check boxes and radio buttons, so
      // one cast serves these four kinds.
      return qobject_cast<QAbstractButton*>(widget) != nullptr;
    case ControlKind::DropDownList:
      return qobject_cast<QComboBox*>(widget) != nullptr;
    case ControlKind::Spin:
      return qobject_cast<CUpDown*>(widget) != nullptr;
    case ControlKind::TabControl:
      return qobject_cast<CTabCtrl*>(widget) != nullptr;
    case ControlKind::Label:
    case ControlKind::Icon:
      return qobject_cast<QLabel*>(widget) != nullptr;
    case ControlKind::GroupBox:
      return qobject_cast<QGroupBox*>(widget) != nullptr;
    case ControlKind::SunkenLine:
      return true;
  }
  return false;
}

class TemplateDialogTest : public ::testing::TestWithParam<int> {};

TEST_P(TemplateDialogTest, EveryControlIsThereWithItsKindAndText) {
  const DialogTemplate* dialogTemplate = FindDialogTemplate(GetParam());
  ASSERT_NE(dialogTemplate, nullptr);
  CDialog dialog(GetParam());
  const QFontMetrics metrics(dialog.font());
  // rect() starts at (0, 0) and geometry() is in the parent's coordinates, so the two can be
  // compared for direct children of the dialog.
  const QRect inside = dialog.rect();
  for (const ControlTemplate& control : dialogTemplate->controls) {
    const QString text = QString::fromUtf8(control.text);
    for (QChar c : text) {
      // Whitespace is skipped because a text may hold a line break, which need not have a glyph.
      if (!c.isSpace()) {
        EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << c.unicode();
      }
    }
    for (const char* item : control.items) {
      for (QChar c : QString::fromUtf8(item)) EXPECT_TRUE(metrics.inFont(c));
    }
    // Many controls share IDC_STATIC, so an id lookup could not tell them apart; their glyphs have
    // been checked by now.
    if (control.id == IDC_STATIC) continue;
    QWidget* widget = dialog.GetDlgItem(control.id);
    ASSERT_NE(widget, nullptr) << control.id;
    EXPECT_TRUE(IsOfKind(widget, control)) << control.id;
    EXPECT_TRUE(inside.contains(widget->geometry())) << control.id;
    if (control.kind != ControlKind::Edit && control.kind != ControlKind::DropDownList) {
      EXPECT_EQ(dialog.GetDlgItemText(control.id), text) << control.id;
    }
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
      EXPECT_EQ(list->count(), int(control.items.size())) << control.id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramTemplates, TemplateDialogTest,
                         ::testing::Values(IDD_ABOUTBOX, IDD_MAIN, IDD_SEARCH_PAGE, IDD_BENCH_PAGE));

TEST(TemplateDialog, PagesAreChildrenAndTheMainWindowHasAMinimizeBox) {
  CDialog main(IDD_MAIN);
  CDialog page(IDD_SEARCH_PAGE);
  ASSERT_TRUE(page.Create(&main));
  EXPECT_FALSE(page.isWindow());
  // 235 by 296 is the page's template size; sending it through MapDialogRect keeps pixel numbers
  // out of the test.
  EXPECT_EQ(page.size(), page.MapDialogRect(QRect(0, 0, 235, 296)).size());
  EXPECT_EQ(main.windowTitle(), QStringLiteral("Zentrovar"));
  EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
  CDialog about(IDD_ABOUTBOX);
  EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
}

}  // namespace
