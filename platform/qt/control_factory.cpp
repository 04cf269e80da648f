/*
 * Builds the Qt widget for one template record by a switch over its kind, handing the kinds that
 * need more setup to a helper. The helpers set content and behaviour only; geometry is left alone,
 * and the new widget belongs to parent through Qt's object tree. TakesFocus switches over the same
 * kinds, so a new kind needs a decision in both functions: left out, it becomes a bare QWidget
 * that counts as a Tab stop.
 */
#include "platform/qt/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/edit.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/tab_control.h"
#include "platform/qt/up_down.h"
#include "resources/app_icon.h"

namespace {

bool Has(const ControlTemplate& control, unsigned style) { return (control.style & style) != 0; }

// The multi-line style picks the class, so CDialog::GetEdit finds only the single-line box and
// GetMultiLineEdit only the other. The digits-only and right-aligned styles have an effect on the
// single-line box alone.
QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
  if (Has(control, STYLE_MULTI_LINE)) {
    auto* box = new CMultiLineEdit(parent);
    box->SetReadOnly(Has(control, STYLE_READ_ONLY));
    box->setLineWrapMode(Has(control, STYLE_WORD_WRAP) ? QPlainTextEdit::WidgetWidth
                                                       : QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Has(control, STYLE_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setPlainText(QString::fromUtf8(control.text));
    return box;
  }
  // A single-line box always scrolls sideways, so the auto-scroll style
  // needs nothing here.
  auto* edit = new CEdit(parent);
  edit->setText(QString::fromUtf8(control.text));
  edit->SetDigitsOnly(Has(control, STYLE_DIGITS_ONLY));
  edit->setReadOnly(Has(control, STYLE_READ_ONLY));
  edit->setAlignment((Has(control, STYLE_RIGHT_ALIGNED) ? Qt::AlignRight : Qt::AlignLeft) |
                     Qt::AlignVCenter);
  return edit;
}

QWidget* CreateLabel(const ControlTemplate& control, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(control.text), parent);
  label->setAlignment((Has(control, STYLE_RIGHT_ALIGNED) ? Qt::AlignRight : Qt::AlignLeft) |
                      Qt::AlignTop);
  // By default a QLabel guesses the format and would render text that looks like markup; plain
  // text shows it literally, also when SetDlgItemText changes it later.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* CreateIcon(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setPixmap(AppIconPixmap(32));
  return label;
}

QWidget* CreateList(const ControlTemplate& control, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  for (const char* item : control.items) list->addItem(QString::fromUtf8(item));
  // QComboBox selects the first item added to an empty list, so this has to follow the loop for
  // the list to start with nothing selected.
  list->setCurrentIndex(-1);
  return list;
}

QWidget* CreateLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) {
  const QString text = QString::fromUtf8(control.text);
  switch (control.kind) {
    case ControlKind::GroupBox:
      return new QGroupBox(text, parent);
    case ControlKind::Label:
      return CreateLabel(control, parent);
    case ControlKind::Icon:
      return CreateIcon(parent);
    case ControlKind::Edit:
      return CreateEdit(control, parent);
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, parent);
      // An auto-default button that has the focus handles Enter itself, so the dialog's default
      // button gets Enter only when the focus is elsewhere.
      button->setAutoDefault(true);
      button->setDefault(control.kind == ControlKind::DefaultPushButton);
      return button;
    }
    case ControlKind::CheckBox:
      return new QCheckBox(text, parent);
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(text, parent);
      // Exclusion comes from the template's groups, not from the parent.
      radio->setAutoExclusive(false);
      return radio;
    }
    case ControlKind::DropDownList:
      return CreateList(control, parent);
    case ControlKind::Spin:
      return new CUpDown(parent);
    case ControlKind::SunkenLine:
      return CreateLine(parent);
    case ControlKind::TabControl:
      return new CTabCtrl(parent);
  }
  // Reached by a kind without a case above. The caller gets a widget in any event and can place it
  // without a null check.
  return new QWidget(parent);
}

// The answer decides membership in CDialog's focus order and leaves the widget's own focus policy
// unchanged. A spin is no stop of its own.
bool TakesFocus(const ControlTemplate& control) {
  switch (control.kind) {
    case ControlKind::GroupBox:
    case ControlKind::Label:
    case ControlKind::Icon:
    case ControlKind::Spin:
    case ControlKind::SunkenLine:
      return false;
    default:
      return true;
  }
}
