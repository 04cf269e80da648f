// Message boxes of the program: the application title as caption, owned by
// the active window, and an exclamation icon when the caller names none.
#pragma once

#include <QString>
#include <functional>

// Button and icon choices, and the answers.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The application title: the program file's name without its extension.
QString AppTitle();

// Shows text modally and returns the button pressed. For MB_OK, MB_OKCANCEL,
// MB_YESNO and MB_YESNOCANCEL without an icon, MB_ICONEXCLAMATION is added.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);
// The same with a text of the string table.
int AfxMessageBox(int stringId, unsigned type = MB_OK);

// What a message box shows; tests read it through the seam below.
struct MessageBoxRequest {
  QString caption;
  QString text;
  unsigned type;  // buttons and icon, after the icon rule
};

// Test seam: while a handler is set, AfxMessageBox calls it instead of
// showing a box and returns its answer. Pass an empty function to restore.
void SetMessageBoxHandler(std::function<int(const MessageBoxRequest&)> handler);
