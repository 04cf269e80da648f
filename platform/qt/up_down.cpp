/*
 * Steps an integer that is kept as text in an edit. Arrow clicks and the buddy's Up and Down keys
 * both end in Step, which reads the value through GetPos32, moves and clamps it, and writes it
 * back. Text that reads as a 32-bit integer wins over m_pos, which is just the fallback. The
 * control and its buddy need the same parent, because SetBuddy places both in one coordinate
 * system.
 */
#include "platform/qt/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {

// The buddy's text as a 32-bit integer: optional blanks, an optional sign
// and decimal digits, nothing else.
bool ReadInteger(const QString& text, int* value) {
  bool ok = false;
  // Parsing in 64 bits lets 2147483648 be read and then refused by the range check.
  long long number = text.trimmed().toLongLong(&ok, 10);
  if (!ok || number < INT32_MIN || number > INT32_MAX) return false;
  *value = int(number);
  return true;
}

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

CUpDown::CUpDown(QWidget* parent)
    : QWidget(parent),
      m_up(MakeArrow(Qt::UpArrow, this)),
      m_down(MakeArrow(Qt::DownArrow, this)) {
  setFocusPolicy(Qt::NoFocus);
  connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

CUpDown::~CUpDown() {
  if (m_buddy) m_buddy->removeEventFilter(this);
}

void CUpDown::SetBuddy(QLineEdit* buddy) {
  if (m_buddy) m_buddy->removeEventFilter(this);
  m_buddy = buddy;
  if (!m_buddy) return;
  m_buddy->installEventFilter(this);
  // If the edit dies first, this keeps the destructor and GetPos32 off a dangling pointer.
  connect(m_buddy, &QObject::destroyed, this, [this] { m_buddy = nullptr; });
  QRect edit = m_buddy->geometry();
  // The cap leaves a visible edit at least one pixel. An edit at x 45, 50 wide, with a control 9
  // wide, shrinks to 41 and the control starts at 86.
  int width = std::min(this->width(), std::max(edit.width() - 1, 0));
  edit.setWidth(edit.width() - width);
  m_buddy->setGeometry(edit);
  setGeometry(edit.right() + 1, edit.top(), width, edit.height());
}

void CUpDown::SetRange32(int min, int max) {
  m_min = min;
  m_max = max;
}

void CUpDown::GetRange32(int* min, int* max) const {
  if (min) *min = m_min;
  if (max) *max = m_max;
}

int CUpDown::Clamp(long long pos) const {
  // std::clamp needs low <= high, and the range may be reversed.
  long long low = std::min(m_min, m_max);
  long long high = std::max(m_min, m_max);
  return int(std::clamp(pos, low, high));
}

int CUpDown::GetPos32() const {
  int value = m_pos;
  if (m_buddy && ReadInteger(m_buddy->text(), &value)) return value;
  return m_pos;
}

void CUpDown::SetPos32(int pos) {
  m_pos = Clamp(pos);
  if (m_buddy) m_buddy->setText(QString::number(m_pos));
}

void CUpDown::Step(int direction) {
  if (!isEnabled()) return;
  // Up moves from min towards max, whichever of the two is larger.
  long long delta = (m_min <= m_max) ? direction : -direction;
  int before = GetPos32();
  // The sum is 64-bit, so stepping up from INT_MAX cannot overflow. With range 0 to 100, a typed
  // 500 becomes 100 on a step either way.
  int after = Clamp(before + delta);
  m_pos = after;
  if (m_buddy) {
    const QString text = QString::number(after);
    if (m_buddy->text() != text) m_buddy->setText(text);
  }
  if (after != before) emit positionStepped(after);
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        Step(key->key() == Qt::Key_Up ? +1 : -1);
        // The key is consumed even at a limit, so the edit does not see it.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CUpDown::resizeEvent(QResizeEvent*) {
  // An odd height gives the lower button the extra pixel: 15 splits into 7 and 8.
  int upper = height() / 2;
  m_up->setGeometry(0, 0, width(), upper);
  m_down->setGeometry(0, upper, width(), height() - upper);
}
