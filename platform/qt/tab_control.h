// A tab control: a row of tabs over a framed display area in which the owner
// places its pages (the pages are the owner's children, not this control's).
// Before the user changes the tab (mouse press on a tab, arrow keys on the
// tabs, Ctrl+Tab in the window) the owner is asked whether the current page
// may be left; when it says no, nothing changes at all. A permitted change
// is announced afterwards by selChanged. SetCurSel announces nothing.
#pragma once

#include <QWidget>
#include <functional>

class QTabBar;
class QStyleOptionTabWidgetFrame;

class CTabCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CTabCtrl(QWidget* parent = nullptr);

  // Inserts a tab with text before index (at the end when index is past it);
  // returns the new tab's index.
  int InsertItem(int index, const QString& text);
  int GetItemCount() const;
  // The selected tab, -1 when there is none.
  int GetCurSel() const;
  // Selects index without asking and without notification; returns the
  // previous selection, or -1 when index is out of range (nothing changes).
  int SetCurSel(int index);

  // The display area below the tabs, in the parent's coordinates.
  QRect GetDisplayRect() const;

  // Asked before the user leaves the current tab; returns true to allow the
  // change. Without a handler every change is allowed.
  void SetSelChangingHandler(std::function<bool()> mayLeave);

  // The tab row, for tests and focus order.
  QTabBar* TabBar() const { return m_tabBar; }

 signals:
  // After the user changed the tab and the change was allowed.
  void selChanged(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The user asks for index: ask the owner, then change and announce.
  void RequestSelection(int index);
  // The next enabled tab from the current one by step (no wrap); -1 if none.
  int NextEnabled(int step, bool wrap) const;
  void LayoutTabBar();
  void InitFrameOption(QStyleOptionTabWidgetFrame* option) const;

  QTabBar* m_tabBar;
  std::function<bool()> m_mayLeave;
};
