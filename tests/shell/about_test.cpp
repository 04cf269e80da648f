// The about box: opened from the main window's context menu or with F1, it shows the
// program's name and the version line of the product version, and closes
// with OK, Enter or Esc.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "shell/about_dlg.h"
#include "platform/qt/edit.h"
#include "shell/main_dlg.h"
#include "window_fixture.h"

namespace {

// The tests open the about box through the main window or directly and close it by key or button.
// A modal box or open menu can hold up the calling code, so the steps that answer it are queued
// with zero-delay timers before the action that opens it. Those steps run in the event loop and
// leave their results in captured variables, which are checked after the window has finished.
class AboutTest : public WindowFixture {};

// Processes events for up to ten seconds until the active modal widget is a visible CAboutDlg;
// returns null when none appears.
CAboutDlg* OpenAboutBox() {
  CAboutDlg* about = nullptr;
  const bool open = QTest::qWaitFor([&] {
    about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    return about != nullptr && about->isVisible();
  }, 10000);
  return open ? about : nullptr;
}

TEST_F(AboutTest, TheContextMenuOpensTheAboutBoxWithTheVersionLine) {
  QString version;
  QString name;
  RunWindow([&](CMainDlg& window) {
    QTimer::singleShot(0, &window, [&] {
      QMenu* menu = nullptr;
      ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 10000));
      ASSERT_EQ(menu->actions().size(), 1);
      EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("バージョン情報(&A)..."));
      // Queued before Return is sent to the menu, since the box it opens may keep that call from
      // returning.
      QTimer::singleShot(0, &window, [&] {
        CAboutDlg* about = OpenAboutBox();
        ASSERT_NE(about, nullptr);
        version = about->GetDlgItemText(1047);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("バージョン情報"));
        QTest::keyClick(about, Qt::Key_Escape);
      });
      menu->setActiveAction(menu->actions()[0]);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    // A right-click on the background of a page reaches the window.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), window.SearchPage().mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&window.SearchPage(), &click);
    // Esc must have closed only the box, not the main window behind it.
    EXPECT_TRUE(window.isVisible());
  });
  // An ASSERT in a lambda leaves only that lambda; if the box never opened, version is still empty
  // and this check fails.
  EXPECT_EQ(version, QStringLiteral("Ver.1.0.0.0"));
}

TEST_F(AboutTest, F1OpensTheAboutBox) {
  // From the window's own controls and from inside a page.
  for (bool onPage : {false, true}) {
    bool opened = false;
    RunWindow([&](CMainDlg& window) {
      QTimer::singleShot(0, &window, [&] {
        CAboutDlg* about = OpenAboutBox();
        ASSERT_NE(about, nullptr);
        opened = true;
        QTest::keyClick(about, Qt::Key_Escape);
      });
      // The cast gives both branches the same pointer type.
      QWidget* target = onPage ? static_cast<QWidget*>(window.SearchPage().GetEdit(1020)) : window.focusWidget();
      ASSERT_NE(target, nullptr);
      target->setFocus();
      QTest::keyClick(target, Qt::Key_F1);
    });
    EXPECT_TRUE(opened) << onPage;
  }
}

TEST_F(AboutTest, OkAndEnterCloseTheBox) {
  for (bool enter : {false, true}) {
    CAboutDlg about;
    // The timer fires once DoModal below runs its event loop.
    QTimer::singleShot(0, &about, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
      EXPECT_NE(about.GetDlgItemText(1047).indexOf(QStringLiteral("Ver.")), -1);
      if (enter) {
        QTest::keyClick(&about, Qt::Key_Return);
      } else {
        QTest::mouseClick(about.GetPushButton(1), Qt::LeftButton);
      }
    });
    // The result is 1, the id of the OK button, for the click and for Enter alike.
    EXPECT_EQ(about.DoModal(), 1);
  }
}

}  // namespace
