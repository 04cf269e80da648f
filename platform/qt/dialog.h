// A dialog built from a dialog template: every control becomes a Qt widget
// at its place, mapped from dialog units by the dialog font's metrics, in
// template order, which is also the tab order. A template marked as child
// gives a page without caption or border that lives inside a parent window.
//
// Derived classes work as with a classic dialog framework: OnInitDialog once
// the widgets exist, DoDataExchange for the steps of UpdateData, OnOK and
// OnCancel for Enter and Esc, and ConnectClicked for their buttons.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "platform/qt/dialog_units.h"
#include "resources/dialog_template.h"

class CDataExchange;
class CEdit;
class CMultiLineEdit;
class CTabCtrl;
class CUpDown;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CDialog : public QDialog {
  Q_OBJECT
 public:
  // Builds the widgets of the template with that id (none for an unknown id).
  explicit CDialog(int templateId, QWidget* parent = nullptr);
  // The same from a template record, which must outlive the dialog.
  explicit CDialog(const DialogTemplate* dialogTemplate, QWidget* parent = nullptr);
  ~CDialog() override;

  // Child page: puts the page, hidden, inside parent at its top left and
  // runs OnInitDialog. Returns false when there is no template or the page
  // was created before.
  bool Create(QWidget* parent);
  // Modal dialog: runs OnInitDialog, shows the dialog and returns the result
  // given to EndDialog (-1 when there is no template).
  int DoModal();
  // Ends a modal dialog with result; hides a modeless one.
  void EndDialog(int result);
  // The end of the window's life: OnDestroy of this dialog, then of the
  // child dialogs inside it, once. DoModal calls it when the modal run ends;
  // a derived class that overrides OnDestroy calls it in its destructor too
  // (a no-op when it has run), since a base destructor cannot reach it.
  void DestroyWindow();

  // The control with that id, null when the template has none.
  QWidget* GetDlgItem(int id) const;
  template <class Widget>
  Widget* GetDlgItemAs(int id) const {
    return qobject_cast<Widget*>(GetDlgItem(id));
  }
  CEdit* GetEdit(int id) const;
  CMultiLineEdit* GetMultiLineEdit(int id) const;
  QPushButton* GetPushButton(int id) const;
  QCheckBox* GetCheckBox(int id) const;
  QRadioButton* GetRadioButton(int id) const;
  QComboBox* GetComboBox(int id) const;
  CUpDown* GetUpDown(int id) const;
  CTabCtrl* GetTabCtrl(int id) const;
  QLabel* GetLabel(int id) const;

  // The text of an edit, multi-line edit, button, label or group box.
  QString GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const QString& text);

  // Runs DoDataExchange: saveAndValidate moves the controls into the fields
  // with their checks, else the fields into the controls. False when a
  // check failed; its message has been shown and the control focused.
  bool UpdateData(bool saveAndValidate = true);

  // The template, null when none was found.
  const DialogTemplate* Template() const { return m_template; }
  // The control records of the template in template order from the control
  // with id (itself included); empty for an unknown id.
  std::vector<const ControlTemplate*> ControlsFrom(int id) const;
  // Dialog units to pixels with this dialog's font.
  QRect MapDialogRect(const QRect& dialogUnits) const;
  DialogBaseUnits BaseUnits() const { return m_units; }

 protected:
  // Once, after the widgets exist. The base runs the load-direction data
  // exchange (which binds the controls). True lets the first control of
  // the tab order take the focus.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(CDataExchange* dx);
  // Enter when no push button takes it, and the button IDOK. The base
  // validates and ends the dialog with IDOK.
  virtual void OnOK();
  // Esc and the button IDCANCEL. The base ends the dialog with IDCANCEL.
  virtual void OnCancel();
  // The window's close request (title bar, Alt+F4). The base calls OnCancel.
  virtual void OnClose();
  // Once, when the window's life ends (see DestroyWindow); the widgets
  // still exist then. The base does nothing.
  virtual void OnDestroy();

  // Calls handler on every click of the button with that id. The buttons
  // IDOK and IDCANCEL call OnOK and OnCancel already; override those.
  void ConnectClicked(int id, std::function<void()> handler);
  template <class Derived>
  void ConnectClicked(int id, void (Derived::*handler)()) {
    Derived* self = static_cast<Derived*>(this);
    ConnectClicked(id, [self, handler] { (self->*handler)(); });
  }

  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void PlaceControl(const ControlTemplate& control, QWidget* widget);
  void GroupRadioButtons();
  void SetTabOrder();
  void RunInitDialog();
  QPushButton* DefaultButton() const;

  const DialogTemplate* m_template;
  DialogBaseUnits m_units{0, 0};
  QHash<int, QWidget*> m_controls;
  std::vector<QWidget*> m_focusOrder;
  std::vector<QButtonGroup*> m_radioGroups;
  QPushButton* m_defaultButton = nullptr;
  bool m_initialized = false;
  bool m_destroyed = false;
};
