// The data exchange between a dialog's fields and its controls. A derived
// dialog's DoDataExchange calls the steps below in its fixed order; the
// direction is the exchange's. In the save direction a failing step shows
// its message, focuses its control (an edit with its whole text selected)
// and marks the exchange failed; every later step is then a no-op, fields
// exchanged before keep their new values, and UpdateData returns false.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/qt/dialog.h"

class QWidget;

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate);

  // True: controls into fields with checks; false: fields into controls.
  bool SaveAndValidate() const { return m_saveAndValidate; }
  CDialog* Dialog() const { return m_dialog; }

  // Notes the control that the following checks concern and returns it
  // (null for an unknown id); an edit's text is selected when a check fails.
  QWidget* PrepareCtrl(int id);
  QWidget* PrepareEditCtrl(int id);
  int LastControlId() const { return m_lastControlId; }

  // Marks the exchange failed; in the save direction the last control gets
  // the focus, an edit with its whole text selected.
  void Fail();
  bool Failed() const { return m_failed; }

 private:
  CDialog* m_dialog;
  bool m_saveAndValidate;
  int m_lastControlId = IDC_STATIC;
  bool m_lastControlIsEdit = false;
  bool m_failed = false;
};

// Binds control to the dialog's control with that id (no data moves); the
// pointer stays as it was when the control is missing or of another kind.
template <class Widget>
void DDX_Control(CDataExchange* dx, int id, Widget*& control) {
  if (dx->Failed()) return;
  if (Widget* found = dx->Dialog()->template GetDlgItemAs<Widget>(id)) control = found;
}

// The whole text of an edit, as it stands.
void DDX_Text(CDataExchange* dx, int id, QString& value);
// An unsigned number in an edit: written as a plain decimal; read by the
// number step, "正の整数を入力してください。" (OK button) on failure, and the
// field keeps its old value then.
void DDX_Text(CDataExchange* dx, int id, uint32_t& value);
// Save direction: value within min..max, else "%1 から %2 までの整数を
// 入力してください。" with an exclamation icon. The field keeps the value.
void DDV_MinMaxUInt(CDataExchange* dx, uint32_t value, uint32_t min, uint32_t max);
// Save direction: at most maxChars characters, else "%1 文字以内で入力して
// ください。" with an exclamation icon. Load direction: the user can type no
// more than maxChars characters into the last edit, which still shows a
// longer text in full.
void DDV_MaxChars(CDataExchange* dx, const QString& value, int maxChars);
// The selection index of a drop-down list, -1 when nothing is selected.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// The check state of a check box: 0 clear, 1 checked, 2 indeterminate. In
// the load direction a value outside 0..2 is set to 0 first.
void DDX_Check(CDataExchange* dx, int id, int& value);
// A radio group from its first button: the buttons of the group counted in
// tab order from 0. Save: the number of the checked one, -1 when none;
// load: checks the one with that number and clears the others.
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
