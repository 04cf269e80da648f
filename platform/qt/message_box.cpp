/*
 * Turns a text and a set of MB_ flags into a request, then answers it in one of two ways. If a
 * handler is set, it gets the request and its return value is the answer. Otherwise a modal
 * QMessageBox is built from the same request, and the button clicked is mapped back to an ID
 * value. The handler is state shared by the whole program and stays set until it is replaced.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "resources/string_table.h"

namespace {

// A local static is built at the first call, so the handler can be set from any point of the
// program's start.
std::function<int(const MessageBoxRequest&)>& Handler() {
  static std::function<int(const MessageBoxRequest&)> handler;
  return handler;
}

// The caller's type with the exclamation icon added where it names none.
unsigned WithDefaultIcon(unsigned type) {
  const unsigned buttons = type & MB_TYPEMASK;
  const bool commonButtons =
      buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
  // MB_YESNO (0x4) becomes 0x34, while 0x24, which names the question icon, stays as it is.
  if (commonButtons && (type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
  return type;
}

QMessageBox::Icon IconOf(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The buttons and the first of them, which is the default. Button sets that
// the program does not use fall back to OK alone.
std::pair<QMessageBox::StandardButtons, QMessageBox::StandardButton> ButtonsOf(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case MB_YESNO: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case MB_YESNOCANCEL:
      return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
    default: return {QMessageBox::Ok, QMessageBox::Ok};
  }
}

int AnswerOf(QMessageBox::StandardButton button, QMessageBox::StandardButtons offered) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default:  // closed without a button: the answer that declines
      // Cancel is tried before No: closing a Yes/No/Cancel box gives IDCANCEL, a Yes/No box IDNO.
      if (offered & QMessageBox::Cancel) return IDCANCEL;
      if (offered & QMessageBox::No) return IDNO;
      return IDOK;
  }
}

}  // namespace

QString AppTitle() {
  // Only the last suffix is cut, so "app.v2.exe" gives "app.v2".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int AfxMessageBox(const QString& text, unsigned type) {
  // The icon rule runs before the handler is looked at, so a handler sees the same type that a box
  // would show.
  const MessageBoxRequest request{AppTitle(), text, WithDefaultIcon(type)};
  if (Handler()) return Handler()(request);

  const auto [buttons, defaultButton] = ButtonsOf(request.type);
  QMessageBox box(IconOf(request.type), request.caption, request.text, buttons,
                  QApplication::activeWindow());
  box.setDefaultButton(defaultButton);
  box.exec();
  // Without a clicked button standardButton yields NoButton, which AnswerOf resolves from the
  // buttons offered.
  return AnswerOf(box.standardButton(box.clickedButton()), buttons);
}

int AfxMessageBox(int stringId, unsigned type) {
  return AfxMessageBox(QString::fromUtf8(LoadStringResource(stringId)), type);
}

void SetMessageBoxHandler(std::function<int(const MessageBoxRequest&)> handler) {
  Handler() = std::move(handler);
}
