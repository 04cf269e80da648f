/*
 * Moves values between a dialog's fields and its controls, one step per function. Direction and
 * failure live in the CDataExchange that CDialog::UpdateData makes for a single run. The DDX steps
 * here give up if an earlier step failed, then record their control through PrepareCtrl or
 * PrepareEditCtrl. The DDV checks take no control id and rely on that record, so a check has to
 * come right after the step that moved its value.
 */
#include "platform/qt/data_exchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <vector>

#include "platform/qt/edit.h"
#include "platform/qt/exchange_checks.h"
#include "platform/qt/message_box.h"

namespace {

// The radio buttons of the group that starts at firstId, in tab order.
std::vector<QRadioButton*> RadioGroup(const CDialog* dialog, int firstId) {
  // The record of firstId usually carries the group-start style itself, so the first record must
  // not end the walk. Other kinds in between are skipped and do not count: for radio 10, a label,
  // radio 11 and radio 12 with a group start, the result is 10 and 11.
  std::vector<QRadioButton*> radios;
  bool first = true;
  for (const ControlTemplate* control : dialog->ControlsFrom(firstId)) {
    if (!first && (control->style & STYLE_GROUP_START)) break;
    first = false;
    if (control->kind != ControlKind::RadioButton) continue;
    if (auto* radio = dialog->GetRadioButton(control->id)) radios.push_back(radio);
  }
  return radios;
}

}  // namespace

CDataExchange::CDataExchange(CDialog* dialog, bool saveAndValidate)
    : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}

QWidget* CDataExchange::PrepareCtrl(int id) {
  m_lastControlId = id;
  m_lastControlIsEdit = false;
  return m_dialog->GetDlgItem(id);
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
  QWidget* control = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears the flag.
  m_lastControlIsEdit = true;
  return control;
}

void CDataExchange::Fail() {
  m_failed = true;
  // When loading, only the failed mark is set and the focus stays where it is.
  if (!m_saveAndValidate) return;
  QWidget* control = m_dialog->GetDlgItem(m_lastControlId);
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (!m_lastControlIsEdit) return;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  if (auto* box = qobject_cast<QPlainTextEdit*>(control)) box->selectAll();
}

void DDX_Text(CDataExchange* dx, int id, QString& value) {
  if (dx->Failed()) return;
  dx->PrepareEditCtrl(id);
  if (dx->SaveAndValidate()) {
    value = dx->Dialog()->GetDlgItemText(id);
  } else {
    dx->Dialog()->SetDlgItemText(id, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, uint32_t& value) {
  if (dx->Failed()) return;
  dx->PrepareEditCtrl(id);
  if (!dx->SaveAndValidate()) {
    dx->Dialog()->SetDlgItemText(id, QString::number(value));
    return;
  }
  // Parsed into a local, so that value changes only after the whole text was accepted.
  uint32_t number = 0;
  if (!ParseUnsignedStep(dx->Dialog()->GetDlgItemText(id), &number)) {
    AfxMessageBox(PositiveIntegerMessage(), MB_OK);
    dx->Fail();
    return;
  }
  value = number;
}

// Both bounds are allowed: with 1 to 10, the values 1 and 10 pass and 0 and 11 fail. If the number
// could not be read before, the exchange has already failed and no second message appears.
void DDV_MinMaxUInt(CDataExchange* dx, uint32_t value, uint32_t min, uint32_t max) {
  if (dx->Failed() || !dx->SaveAndValidate()) return;
  if (value >= min && value <= max) return;
  AfxMessageBox(IntegerRangeMessage(min, max), MB_ICONEXCLAMATION);
  dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const QString& value, int maxChars) {
  if (dx->Failed()) return;
  if (!dx->SaveAndValidate()) {
    // Typing is limited only in a single-line edit; for a multi-line box GetEdit returns null, and
    // the length is checked on saving alone.
    if (auto* edit = dx->Dialog()->GetEdit(dx->LastControlId())) edit->SetLimitText(maxChars);
    return;
  }
  // QString counts UTF-16 units, so a character outside the basic plane counts as two.
  if (value.size() <= maxChars) return;
  AfxMessageBox(MaxCharsMessage(maxChars), MB_ICONEXCLAMATION);
  dx->Fail();
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  if (dx->Failed()) return;
  auto* list = qobject_cast<QComboBox*>(dx->PrepareCtrl(id));
  if (!list) return;
  if (dx->SaveAndValidate()) {
    index = list->currentIndex();
  } else {
    // An index the list does not have clears the selection: with three items 0 to 2 are kept,
    // while 3 becomes -1.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->Failed()) return;
  auto* box = qobject_cast<QCheckBox*>(dx->PrepareCtrl(id));
  if (!box) return;
  if (dx->SaveAndValidate()) {
    value = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
    return;
  }
  if (value < 0 || value > 2) value = 0;
  // Only the indeterminate value makes a third state the user can click to.
  box->setTristate(value == 2);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
  if (dx->Failed()) return;
  dx->PrepareCtrl(firstId);
  const std::vector<QRadioButton*> radios = RadioGroup(dx->Dialog(), firstId);
  if (dx->SaveAndValidate()) {
    value = -1;
    for (size_t i = 0; i < radios.size(); ++i) {
      if (radios[i]->isChecked()) {
        value = int(i);
        break;
      }
    }
    return;
  }
  // An exclusive group refuses to clear its last checked button, so the
  // exclusion pauses while the buttons are set.
  QButtonGroup* group = radios.empty() ? nullptr : radios.front()->group();
  const bool exclusive = group && group->exclusive();
  if (group) group->setExclusive(false);
  // A value that matches no button, such as -1, clears the whole group.
  for (size_t i = 0; i < radios.size(); ++i) radios[i]->setChecked(int(i) == value);
  // The exclusion returns only now, when at most one button is checked, and with the setting the
  // group had before.
  if (group) group->setExclusive(exclusive);
}
