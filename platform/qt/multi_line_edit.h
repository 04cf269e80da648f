// A multi-line edit of a dialog: plain text, selectable and copyable also when
// read-only. Enter typed into it stays in the box instead of pressing the
// dialog's default button; Tab moves the focus on as in every dialog.
#pragma once

#include <QPlainTextEdit>

class CMultiLineEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CMultiLineEdit(QWidget* parent = nullptr);

  void SetReadOnly(bool readOnly);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
