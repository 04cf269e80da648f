/*
 * Wraps a QTabBar so that user input cannot change the tab directly. The event filter catches
 * presses and arrow keys before the bar does, and shortcuts handle Ctrl+Tab; all of them go
 * through RequestSelection, which asks m_mayLeave, switches the bar and emits selChanged, in that
 * order. SetCurSel goes straight to the bar instead. The frame around the pages is drawn by this
 * widget, and painting and GetDisplayRect share one style option so that the two agree.
 */
#include "platform/qt/tab_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

CTabCtrl::CTabCtrl(QWidget* parent) : QWidget(parent), m_tabBar(new QTabBar(this)) {
  // The bar's own base line is off because paintEvent draws the frame.
  m_tabBar->setDrawBase(false);
  m_tabBar->setExpanding(false);
  m_tabBar->setUsesScrollButtons(false);
  m_tabBar->setFocusPolicy(Qt::StrongFocus);
  // Every input that would change the tab passes the filter first, so the
  // owner can refuse before anything changes.
  m_tabBar->installEventFilter(this);
  setFocusProxy(m_tabBar);

  auto addShortcut = [this](QKeyCombination keys, int step) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    // Window context lets the keys work while the focus is in a page, outside this control.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, step] {
      RequestSelection(NextEnabled(step, true));
    });
  };
  addShortcut(Qt::CTRL | Qt::Key_Tab, +1);
  addShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1);
  // Qt usually reports Shift+Tab as Key_Backtab, so both forms are registered.
  addShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1);
}

int CTabCtrl::InsertItem(int index, const QString& text) {
  int inserted = m_tabBar->insertTab(index, text);
  LayoutTabBar();
  return inserted;
}

int CTabCtrl::GetItemCount() const { return m_tabBar->count(); }

int CTabCtrl::GetCurSel() const { return m_tabBar->currentIndex(); }

int CTabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= m_tabBar->count()) return -1;
  int previous = m_tabBar->currentIndex();
  m_tabBar->setCurrentIndex(index);
  return previous;
}

void CTabCtrl::SetSelChangingHandler(std::function<bool()> mayLeave) {
  m_mayLeave = std::move(mayLeave);
}

void CTabCtrl::RequestSelection(int index) {
  // The -1 of NextEnabled ends here, as does the tab already selected, so the owner is not asked
  // when nothing would change.
  if (index < 0 || index >= m_tabBar->count() || index == m_tabBar->currentIndex()) return;
  if (m_mayLeave && !m_mayLeave()) return;
  m_tabBar->setCurrentIndex(index);
  emit selChanged(index);
}

int CTabCtrl::NextEnabled(int step, bool wrap) const {
  int count = m_tabBar->count();
  int index = m_tabBar->currentIndex();
  // Tries at most count - 1 tabs, so the current one is never returned. With three tabs and wrap,
  // +1 from tab 2 gives (3 + 3) % 3 = 0, and -1 from tab 0 gives (-1 + 3) % 3 = 2.
  for (int tried = 1; tried < count; ++tried) {
    index += step;
    if (index < 0 || index >= count) {
      if (!wrap) return -1;
      index = (index + count) % count;
    }
    if (m_tabBar->isTabEnabled(index)) return index;
  }
  return -1;
}

bool CTabCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_tabBar) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Presses of other buttons are used up and do nothing.
      if (mouse->button() != Qt::LeftButton) return true;
      int index = m_tabBar->tabAt(mouse->position().toPoint());
      // Nothing to change, so the bar handles the press itself.
      if (index < 0 || index == m_tabBar->currentIndex()) return false;
      // The focus moves before the owner is asked, and stays on the tabs even when the owner
      // refuses.
      m_tabBar->setFocus(Qt::MouseFocusReason);
      RequestSelection(index);
      // Used up even after a refusal; otherwise the bar would switch the tab on its own.
      return true;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Arrow keys of the numeric pad carry KeypadModifier, so it is let through; other
      // combinations go on to the bar.
      if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
      int step = 0;
      if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up) step = -1;
      if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down) step = +1;
      if (step == 0) return false;
      // Without wrap the arrows stop at the first and last enabled tab, unlike Ctrl+Tab.
      RequestSelection(NextEnabled(step, false));
      return true;
    }
    case QEvent::Wheel:
      // The wheel does not turn tabs here.
      return true;
    default:
      return false;
  }
}

void CTabCtrl::InitFrameOption(QStyleOptionTabWidgetFrame* option) const {
  option->initFrom(this);
  option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  option->shape = QTabBar::RoundedNorth;
  option->tabBarSize = m_tabBar->sizeHint();
  option->tabBarRect = m_tabBar->geometry();
  // tabRect is in the bar's coordinates; the shift turns it into this widget's.
  option->selectedTabRect = m_tabBar->tabRect(m_tabBar->currentIndex()).translated(m_tabBar->pos());
}

QRect CTabCtrl::GetDisplayRect() const {
  QStyleOptionTabWidgetFrame option;
  InitFrameOption(&option);
  QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
  // The pages are placed in the parent, so the result is moved by this control's position:
  // contents starting at (2, 25) in a control at (10, 20) start at (12, 45).
  return contents.translated(pos());
}

void CTabCtrl::LayoutTabBar() {
  QSize hint = m_tabBar->sizeHint();
  // The bar never gets wider than the control; the repaint follows because the frame is computed
  // from the bar's geometry.
  m_tabBar->setGeometry(0, 0, std::min(hint.width(), width()), hint.height());
  update();
}

void CTabCtrl::resizeEvent(QResizeEvent*) { LayoutTabBar(); }

void CTabCtrl::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame option;
  InitFrameOption(&option);
  // The style needs option.rect as the whole widget to find the pane; only then is it narrowed to
  // the pane for drawing.
  option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}
