// An up-down control: two arrow buttons that step the integer in a buddy
// edit. It sits at the buddy's right edge (the buddy gives up that width),
// steps with the buddy's Up and Down keys, clamps at its 32-bit range and
// writes plain integers without thousands separators. The buddy's text is
// only read when stepping, so the box may hold any text in between.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class CUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit CUpDown(QWidget* parent = nullptr);
  ~CUpDown() override;

  // Attaches to buddy: moves over the buddy's right edge at the buddy's
  // height and narrows the buddy by this control's width.
  void SetBuddy(QLineEdit* buddy);
  QLineEdit* GetBuddy() const { return m_buddy; }

  // The range; min may exceed max, then Up steps towards the smaller value.
  void SetRange32(int min, int max);
  void GetRange32(int* min, int* max) const;

  // The position: the buddy's number when it reads as one, else the last
  // position stepped to or set.
  int GetPos32() const;
  // Sets the position, clamped to the range, and writes it into the buddy.
  void SetPos32(int pos);

  // One step up (+1) or down (-1), as the arrows and the buddy's keys do.
  void Step(int direction);

 signals:
  // After a step changed the position.
  void positionStepped(int pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Clamp(long long pos) const;

  QToolButton* m_up;
  QToolButton* m_down;
  QLineEdit* m_buddy = nullptr;
  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
};
