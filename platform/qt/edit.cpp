#include "platform/qt/edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <climits>

namespace {

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Text that a key press would insert: printable characters typed without
// Ctrl, Alt or Meta, so that Backspace, Ctrl+A and the like pass untouched.
bool InsertsText(const QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (!c.isPrint()) return false;
  }
  return true;
}

}  // namespace

CEdit::CEdit(QWidget* parent) : QLineEdit(parent) {
  // Qt keeps 2 pixels between the frame and the text on either side; one
  // is enough, and a narrow number edit needs the room for its digits.
  setTextMargins(-1, 0, -1, 0);
}

void CEdit::SetDigitsOnly(bool digitsOnly) {
  m_digitsOnly = digitsOnly;
  UpdateDrops();
}

void CEdit::SetLimitText(int maxChars) {
  m_limit = maxChars > 0 ? maxChars : 0;
  UpdateDrops();
}

void CEdit::UpdateDrops() {
  // Dropped text would bypass both limits.
  setAcceptDrops(!m_digitsOnly && m_limit == 0);
}

int CEdit::RoomLeft() const {
  if (m_limit == 0) return INT_MAX;
  int kept = int(text().size() - selectedText().size());
  return m_limit > kept ? m_limit - kept : 0;
}

QString CEdit::Admit(const QString& text, bool filterDigits) const {
  QString admitted;
  for (QChar c : text) {
    if (filterDigits && !IsAsciiDigit(c)) continue;
    admitted += c;
  }
  int room = RoomLeft();
  if (admitted.size() > room) admitted.truncate(room);
  return admitted;
}

void CEdit::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    if (event == QKeySequence::Paste && m_limit != 0) {
      PasteLimited();
      event->accept();
      return;
    }
    if (InsertsText(event)) {
      const QString typed = event->text();
      if (Admit(typed, m_digitsOnly) != typed) {
        // Refused: the key is used up so no dialog acts on it.
        QApplication::beep();
        event->accept();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

void CEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (commit.isEmpty() || (m_limit == 0 && !m_digitsOnly)) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent limited(event->preeditString(), event->attributes());
  limited.setCommitString(Admit(commit, m_digitsOnly), event->replacementStart(),
                          event->replacementLength());
  QLineEdit::inputMethodEvent(&limited);
}

void CEdit::PasteLimited() {
  QString text = QApplication::clipboard()->text();
  // A single-line box takes the first line of what is pasted.
  int lineEnd = int(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
  if (lineEnd >= 0) text.truncate(lineEnd);
  insert(Admit(text, false));
}

void CEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the X11 selection; it obeys the limit too.
  QClipboard* clipboard = QApplication::clipboard();
  if (event->button() == Qt::MiddleButton && m_limit != 0 && !isReadOnly() &&
      clipboard->supportsSelection()) {
    deselect();
    insert(Admit(clipboard->text(QClipboard::Selection), false));
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void CEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  if (m_limit != 0) {
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String("edit-paste")) {
        // Only our own paste: the menu's links to the action stay.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, &CEdit::PasteLimited);
      }
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}
