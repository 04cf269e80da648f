#include "platform/qt/multi_line_edit.h"

#include <QKeyEvent>

CMultiLineEdit::CMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
}

void CMultiLineEdit::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  if (readOnly) {
    // A read-only box still shows a caret that the keyboard moves, so that
    // its text can be selected and copied without the mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
}

void CMultiLineEdit::keyPressEvent(QKeyEvent* event) {
  QPlainTextEdit::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
}
