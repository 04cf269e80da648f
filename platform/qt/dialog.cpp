/*
 * Turns a dialog template into a window and runs it from start to end. The constructor sets flags
 * and font, derives the dialog units from that font and then builds, groups and orders the
 * controls, so they exist before OnInitDialog runs. Create or DoModal starts the dialog, Enter,
 * Esc, buttons and the close request lead to OnOK, OnCancel or OnClose, and DestroyWindow ends its
 * life with OnDestroy. The flags m_initialized and m_destroyed let each end run once per object.
 */
#include "platform/qt/dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/qt/control_factory.h"
#include "platform/qt/data_exchange.h"
#include "platform/qt/edit.h"
#include "platform/qt/message_box.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/tab_control.h"
#include "platform/qt/up_down.h"

namespace {

// Still in dialog units; PlaceControl maps it to pixels.
QRect TemplateRect(const ControlTemplate& control) {
  return QRect(control.x, control.y, control.width, control.height);
}

}  // namespace

CDialog::CDialog(int templateId, QWidget* parent)
    : CDialog(FindDialogTemplate(templateId), parent) {}

CDialog::CDialog(const DialogTemplate* dialogTemplate, QWidget* parent)
    : QDialog(parent), m_template(dialogTemplate) {
  if (!m_template) return;
  if (m_template->child) {
    // QDialog makes itself a top-level window even with a parent; this flag turns the page into an
    // ordinary widget that can sit inside one.
    setWindowFlags(Qt::Widget);
  } else {
    // A fixed-size pop-up with caption, system menu and close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (m_template->minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(m_template->caption));
  }
  // The font comes before the units and the controls: the units are measured from it, and the
  // controls inherit it, which the size hints in PlaceControl depend on.
  setFont(DialogFont(m_template->fontFace, m_template->pointSize));
  m_units = BaseUnitsOfFont(font());
  QSize size = ::MapDialogRect(QRect(0, 0, m_template->width, m_template->height), m_units).size();
  if (m_template->child) {
    resize(size);
  } else {
    setFixedSize(size);
  }
  // This order is needed: grouping looks the radio buttons up in m_controls, and the tab order
  // reads m_focusOrder, both filled by BuildControls.
  BuildControls();
  GroupRadioButtons();
  SetTabOrder();
}

// Controls and button groups are Qt children of the dialog, so the plain pointers kept here need
// no deleting.
CDialog::~CDialog() = default;

void CDialog::BuildControls() {
  const ControlTemplate* previous = nullptr;
  QWidget* previousWidget = nullptr;
  for (const ControlTemplate& control : m_template->controls) {
    QWidget* widget = CreateControl(control, this);
    PlaceControl(control, widget);
    // The first control with an id wins. IDC_STATIC is never entered, as many controls may share
    // it, so GetDlgItem returns null for it.
    if (control.id != IDC_STATIC && !m_controls.contains(control.id)) {
      m_controls.insert(control.id, widget);
    }
    if (TakesFocus(control)) m_focusOrder.push_back(widget);
    // Only the first default button is remembered for Enter in keyPressEvent.
    if (control.kind == ControlKind::DefaultPushButton && !m_defaultButton) {
      m_defaultButton = qobject_cast<QPushButton*>(widget);
    }
    // A spin takes the edit just before it as its buddy.
    if (control.kind == ControlKind::Spin && previous && previous->kind == ControlKind::Edit) {
      // A multi-line box also has the kind Edit but is no CEdit; a spin after one stays without a
      // buddy.
      if (auto* buddy = qobject_cast<CEdit*>(previousWidget)) {
        qobject_cast<CUpDown*>(widget)->SetBuddy(buddy);
      }
    }
    if (control.id == IDOK || control.id == IDCANCEL) {
      if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const bool ok = control.id == IDOK;
        // The virtual call happens at the click, so the overrides of a derived class run although
        // the connection is made in the base constructor.
        connect(button, &QPushButton::clicked, this, [this, ok] { ok ? OnOK() : OnCancel(); });
      }
    }
    previous = &control;
    previousWidget = widget;
  }
}

// Maps the template's rectangle to pixels and then corrects the size for some kinds. It needs the
// finished widget, because the size hints depend on its text, items and font. A drop-down list
// mapped to 120 pixels with a hint of 24 becomes 24 high, while one mapped to 20 stays at 20.
void CDialog::PlaceControl(const ControlTemplate& control, QWidget* widget) {
  QRect rect = MapDialogRect(TemplateRect(control));
  switch (control.kind) {
    case ControlKind::DropDownList:
      // The template's height includes the opened list; closed, the box is
      // one line high.
      rect.setHeight(std::min(widget->sizeHint().height(), rect.height()));
      break;
    case ControlKind::Label:
      // Text is drawn from the top; a label too low for its lines grows
      // downwards rather than cutting the last line off.
      rect.setHeight(std::max(rect.height(), widget->sizeHint().height()));
      break;
    case ControlKind::SunkenLine:
      // A sunken line is drawn as a dark and a light row, so it needs two pixels even where the
      // mapped height rounds to less.
      rect.setHeight(std::max(rect.height(), 2));
      break;
    case ControlKind::Spin:
      // A slim arrow column, as wide as the font is high: the width the
      // spin takes from its edit is room for digits.
      rect.setWidth(std::min(rect.width(), QFontMetrics(font()).height()));
      break;
    default:
      break;
  }
  widget->setGeometry(rect);
}

void CDialog::GroupRadioButtons() {
  // A group runs from a control that starts one to the next that does.
  QButtonGroup* group = nullptr;
  for (const ControlTemplate& control : m_template->controls) {
    // A control of any kind can end the group, not only a radio button; the next group is created
    // when its first radio button turns up.
    if (control.style & STYLE_GROUP_START) group = nullptr;
    if (control.kind != ControlKind::RadioButton) continue;
    // The lookup goes by id, so a radio button needs an id of its own to join a group.
    auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(control.id));
    if (!radio) continue;
    if (!group) {
      group = new QButtonGroup(this);
      group->setExclusive(true);
      m_radioGroups.push_back(group);
    }
    group->addButton(radio);
  }
}

void CDialog::SetTabOrder() {
  // Links neighbours from front to back, as Qt builds the chain pair by pair: three widgets give 0
  // to 1, then 1 to 2. With none or one the loop does nothing.
  for (size_t i = 1; i < m_focusOrder.size(); ++i) {
    QWidget::setTabOrder(m_focusOrder[i - 1], m_focusOrder[i]);
  }
}

bool CDialog::Create(QWidget* parent) {
  if (!m_template || m_initialized) return false;
  // The flags are passed along because setParent with the parent alone resets them, and a pop-up
  // would lose its window style.
  setParent(parent, m_template->child ? Qt::Widget : windowFlags());
  move(0, 0);
  // A child that was hidden explicitly stays hidden when its parent is shown; the page appears
  // only when it is shown itself.
  hide();
  RunInitDialog();
  return true;
}

// An object serves one modal run: a second call would show the dialog again without OnInitDialog
// or OnDestroy. The widgets survive the call, since DestroyWindow only notifies.
int CDialog::DoModal() {
  if (!m_template) return -1;
  RunInitDialog();
  const int result = exec();
  DestroyWindow();
  return result;
}

void CDialog::DestroyWindow() {
  if (m_destroyed) return;
  // Set before the hook, so a call to DestroyWindow from within OnDestroy returns at once.
  m_destroyed = true;
  OnDestroy();
  // The window first, then the pages inside it.
  for (CDialog* child : findChildren<CDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->DestroyWindow();
  }
}

void CDialog::OnDestroy() {}

void CDialog::RunInitDialog() {
  if (m_initialized) return;
  // Set first, so that OnInitDialog cannot be entered again from inside itself.
  m_initialized = true;
  bool focusFirst = OnInitDialog();
  // A false result means OnInitDialog has chosen the focus itself. A child page leaves the focus
  // to the window around it.
  if (focusFirst && !m_template->child) {
    for (QWidget* widget : m_focusOrder) {
      // A control such as the tab control takes the focus through a part.
      QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
      // Visibility is not tested, because before the window is shown no control counts as visible.
      if (target->isEnabled() && target->focusPolicy() != Qt::NoFocus) {
        target->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
}

void CDialog::EndDialog(int result) { done(result); }

QWidget* CDialog::GetDlgItem(int id) const { return m_controls.value(id, nullptr); }

// These getters return null both for an unknown id and for a control of another class.
CEdit* CDialog::GetEdit(int id) const { return GetDlgItemAs<CEdit>(id); }
CMultiLineEdit* CDialog::GetMultiLineEdit(int id) const { return GetDlgItemAs<CMultiLineEdit>(id); }
QPushButton* CDialog::GetPushButton(int id) const { return GetDlgItemAs<QPushButton>(id); }
QCheckBox* CDialog::GetCheckBox(int id) const { return GetDlgItemAs<QCheckBox>(id); }
QRadioButton* CDialog::GetRadioButton(int id) const { return GetDlgItemAs<QRadioButton>(id); }
QComboBox* CDialog::GetComboBox(int id) const { return GetDlgItemAs<QComboBox>(id); }
CUpDown* CDialog::GetUpDown(int id) const { return GetDlgItemAs<CUpDown>(id); }
CTabCtrl* CDialog::GetTabCtrl(int id) const { return GetDlgItemAs<CTabCtrl>(id); }
QLabel* CDialog::GetLabel(int id) const { return GetDlgItemAs<QLabel>(id); }

QString CDialog::GetDlgItemText(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return box->toPlainText();
  // Covers push buttons, check boxes and radio buttons; the text includes any & that marks a
  // shortcut letter.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  if (auto* list = qobject_cast<QComboBox*>(widget)) return list->currentText();
  return QString();
}

// A drop-down list is left unchanged although GetDlgItemText reads one; its selection is set by
// index, as in DDX_CBIndex.
void CDialog::SetDlgItemText(int id, const QString& text) {
  QWidget* widget = GetDlgItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  }
}

bool CDialog::UpdateData(bool saveAndValidate) {
  // A new exchange for each call, so a failed check does not block the next attempt.
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.Failed();
}

std::vector<const ControlTemplate*> CDialog::ControlsFrom(int id) const {
  std::vector<const ControlTemplate*> controls;
  if (!m_template) return controls;
  bool found = false;
  for (const ControlTemplate& control : m_template->controls) {
    // Stays true from the first match on: for the ids 5, 7, 9 and a start at 7, the result is 7
    // and 9. The pointers lead into the template and own nothing.
    found = found || control.id == id;
    if (found) controls.push_back(&control);
  }
  return controls;
}

QRect CDialog::MapDialogRect(const QRect& dialogUnits) const {
  return ::MapDialogRect(dialogUnits, m_units);
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  // After a failed check the dialog stays open for another try.
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { OnCancel(); }

void CDialog::ConnectClicked(int id, std::function<void()> handler) {
  if (auto* button = GetDlgItemAs<QAbstractButton>(id)) {
    // Having this as context drops the connection when the dialog dies. A second call for the same
    // button adds a handler and does not replace the first.
    connect(button, &QAbstractButton::clicked, this, [handler] { handler(); });
  }
}

QPushButton* CDialog::DefaultButton() const { return m_defaultButton; }

void CDialog::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Enter on the number pad carries the keypad modifier and still counts as plain; with Shift,
  // Ctrl or Alt the key is passed on below.
  const bool plain = modifiers == Qt::NoModifier ||
                     (modifiers == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Taken here in every case, so Enter in a page never reaches the
    // window around it. A disabled default button makes Enter do nothing.
    event->accept();
    if (QPushButton* button = DefaultButton()) {
      if (button->isEnabled() && button->isVisible()) button->click();
      return;
    }
    OnOK();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) {
    event->accept();
    OnCancel();
    return;
  }
  // Skips QDialog's own handler, which would close the dialog on Esc through reject without asking
  // OnCancel.
  QWidget::keyPressEvent(event);
}

void CDialog::closeEvent(QCloseEvent* event) {
  // A window that is already hidden has nothing left to ask, so OnClose does not run.
  if (!isVisible()) {
    event->accept();
    return;
  }
  // OnClose may delete the dialog; the guarded pointer is then null and isVisible is not called on
  // a dead object.
  QPointer<CDialog> alive(this);
  OnClose();
  // The dialog closes only when the handler ended it.
  if (alive && isVisible()) {
    event->ignore();
  } else {
    event->accept();
  }
}
