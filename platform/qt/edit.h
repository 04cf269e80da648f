// A single-line edit of a dialog. Two limits apply to what the user enters,
// never to what the program sets: "digits only" lets the keyboard enter 0-9
// alone, and the typing limit caps the length the user can reach. setText
// keeps any text, so the data exchange sees exactly what the box holds.
#pragma once

#include <QLineEdit>

class CEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CEdit(QWidget* parent = nullptr);

  void SetDigitsOnly(bool digitsOnly);
  bool DigitsOnly() const { return m_digitsOnly; }

  // Typing and pasting stop at maxChars characters; 0 removes the limit.
  // A longer text set by the program stays whole.
  void SetLimitText(int maxChars);
  int GetLimitText() const { return m_limit; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // How many characters the user may still add, replacing the selection.
  int RoomLeft() const;
  // What of typed or pasted text may go in: digits filtered, cut to room.
  QString Admit(const QString& text, bool filterDigits) const;
  void PasteLimited();
  void UpdateDrops();

  bool m_digitsOnly = false;
  int m_limit = 0;
};
