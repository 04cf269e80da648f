// The desktop's screen-saver switch against a stand-in ScreenSaver service
// on a private session bus (the test runs under dbus-run-session): Inhibit
// once while off, UnInhibit with its cookie when on again or destroyed, the
// second object path, nothing at all where no service runs, and a service
// that answers late or never, which must not hold up the caller.
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

#include "shell/desktop_screen_saver.h"
#include "platform/qt/tab_control.h"
#include "shell/main_dlg.h"

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kStandInConnection = "stand-in";
constexpr uint kCookie = 4711;

// The service, on a connection of its own, so that the switch's calls go
// through the bus as they do to a real desktop's service.
class StandInScreenSaver : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  bool answers = true;    // false: calls wait until AnswerHeldInhibits
  QStringList inhibits;   // "application|reason"
  std::vector<uint> uninhibits;
  std::vector<QDBusMessage> heldInhibits;

  explicit StandInScreenSaver(const QDBusConnection& bus) : m_bus(bus) {}

  void AnswerHeldInhibits(uint cookie) {
    for (const QDBusMessage& call : heldInhibits) m_bus.send(call.createReply(QVariant::fromValue(cookie)));
    heldInhibits.clear();
  }

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    inhibits << application + QLatin1Char('|') + reason;
    if (!answers) {
      setDelayedReply(true);
      heldInhibits.push_back(message());
      return 0;
    }
    return kCookie;
  }
  void UnInhibit(uint cookie) {
    uninhibits.push_back(cookie);
    // Never answered: the caller must not wait for it.
    if (!answers) setDelayedReply(true);
  }

 private:
  QDBusConnection m_bus;
};

class DesktopScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only on the private bus that the test's launcher starts: never
    // stand in for a real desktop's service.
    if (qEnvironmentVariable("ZV_PRIVATE_SESSION_BUS") != QLatin1String("1")) {
      GTEST_SKIP() << "needs the private session bus of dbus-run-session";
    }
    ASSERT_TRUE(m_bus.isConnected());
    ASSERT_TRUE(m_serviceBus.isConnected());
  }

  void TearDown() override {
    for (const char* path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
      m_serviceBus.unregisterObject(QString::fromLatin1(path));
    }
    m_serviceBus.unregisterService(QString::fromLatin1(kService));
  }

  void Serve(const char* path) {
    ASSERT_TRUE(m_serviceBus.registerService(QString::fromLatin1(kService)));
    ASSERT_TRUE(m_serviceBus.registerObject(QString::fromLatin1(path), &m_standIn, QDBusConnection::ExportAllSlots));
  }

  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

  QDBusConnection m_bus = QDBusConnection::sessionBus();
  QDBusConnection m_serviceBus =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(kStandInConnection));
  StandInScreenSaver m_standIn{m_serviceBus};
};

TEST_F(DesktopScreenSaverTest, OffInhibitsOnceAndOnReleasesTheCookie) {
  Serve("/org/freedesktop/ScreenSaver");
  CDesktopScreenSaver screenSaver(m_bus);
  screenSaver.TurnOff();
  screenSaver.TurnOff();
  ASSERT_TRUE(WaitFor([&] { return screenSaver.IsInhibiting(); }));
  screenSaver.TurnOff();
  ASSERT_EQ(m_standIn.inhibits.size(), 1);
  EXPECT_TRUE(m_standIn.inhibits[0].startsWith(QStringLiteral("Zentrovar|")));
  screenSaver.TurnOn();
  screenSaver.TurnOn();
  EXPECT_FALSE(screenSaver.IsInhibiting());
  ASSERT_TRUE(WaitFor([&] { return !m_standIn.uninhibits.empty(); }));
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{kCookie});
}

TEST_F(DesktopScreenSaverTest, TheShortPathServesWhenTheLongOneIsMissing) {
  Serve("/ScreenSaver");
  {
    CDesktopScreenSaver screenSaver(m_bus);
    screenSaver.TurnOff();
    ASSERT_TRUE(WaitFor([&] { return screenSaver.IsInhibiting(); }));
  }
  // Released when the switch goes.
  ASSERT_TRUE(WaitFor([&] { return !m_standIn.uninhibits.empty(); }));
  EXPECT_EQ(m_standIn.inhibits.size(), 1);
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{kCookie});
}

TEST_F(DesktopScreenSaverTest, WithoutAServiceNothingHappens) {
  CDesktopScreenSaver screenSaver(m_bus);
  screenSaver.TurnOff();
  ASSERT_TRUE(WaitFor([&] { return !screenSaver.IsWaitingForService(); }));
  EXPECT_FALSE(screenSaver.IsInhibiting());
  screenSaver.TurnOn();
  EXPECT_TRUE(m_standIn.inhibits.isEmpty());
  EXPECT_TRUE(m_standIn.uninhibits.empty());
}

// A cookie that comes late: kept when the switch is still off, handed back
// at once when it was turned on in the meantime.
struct LateCase {
  bool onBeforeTheAnswer;
};

class LateAnswerTest : public DesktopScreenSaverTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateAnswerTest, ALateCookieIsKeptOrHandedBack) {
  Serve("/org/freedesktop/ScreenSaver");
  m_standIn.answers = false;
  CDesktopScreenSaver screenSaver(m_bus);
  screenSaver.TurnOff();
  ASSERT_TRUE(WaitFor([&] { return m_standIn.heldInhibits.size() == 1; }));
  EXPECT_TRUE(screenSaver.IsWaitingForService());
  if (GetParam().onBeforeTheAnswer) screenSaver.TurnOn();
  // Ticking again while the answer is out asks nothing more.
  if (!GetParam().onBeforeTheAnswer) screenSaver.TurnOff();
  m_standIn.AnswerHeldInhibits(kCookie);
  ASSERT_TRUE(WaitFor([&] { return !screenSaver.IsWaitingForService(); }));
  if (GetParam().onBeforeTheAnswer) {
    EXPECT_FALSE(screenSaver.IsInhibiting());
  } else {
    EXPECT_TRUE(screenSaver.IsInhibiting());
    screenSaver.TurnOn();
  }
  ASSERT_TRUE(WaitFor([&] { return !m_standIn.uninhibits.empty(); }));
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{kCookie});
  EXPECT_EQ(m_standIn.inhibits.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(OnOrOff, LateAnswerTest, ::testing::Values(LateCase{true}, LateCase{false}));

TEST_F(DesktopScreenSaverTest, ClosingDoesNotWaitForAnUnansweredInhibit) {
  Serve("/org/freedesktop/ScreenSaver");
  m_standIn.answers = false;
  {
    CDesktopScreenSaver screenSaver(m_bus);
    screenSaver.TurnOff();
    ASSERT_TRUE(WaitFor([&] { return m_standIn.heldInhibits.size() == 1; }));
  }
  // Gone without an answer; a cookie given now reaches nobody. A release
  // that it brought about would come in before that of a later switch on
  // the same connection: the service sees the later release alone.
  constexpr uint kLateCookie = 815;
  m_standIn.AnswerHeldInhibits(kLateCookie);
  m_standIn.answers = true;
  CDesktopScreenSaver later(m_bus);
  later.TurnOff();
  ASSERT_TRUE(WaitFor([&] { return later.IsInhibiting(); }));
  later.TurnOn();
  ASSERT_TRUE(WaitFor([&] { return !m_standIn.uninhibits.empty() && m_standIn.uninhibits.back() == kCookie; }));
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{kCookie});
}

TEST_F(DesktopScreenSaverTest, ClosingReleasesTheCookieOfAServiceThatNoLongerAnswers) {
  Serve("/org/freedesktop/ScreenSaver");
  {
    CDesktopScreenSaver screenSaver(m_bus);
    screenSaver.TurnOff();
    ASSERT_TRUE(WaitFor([&] { return screenSaver.IsInhibiting(); }));
    // From now on the service takes calls but answers none.
    m_standIn.answers = false;
  }
  ASSERT_TRUE(WaitFor([&] { return !m_standIn.uninhibits.empty(); }));
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{kCookie});
}

// The check box of the main window against a service that does not answer:
// the window goes on handling events, and the answer is used when it comes.
TEST_F(DesktopScreenSaverTest, TheWindowKeepsWorkingWhileTheServiceDoesNotAnswer) {
  Serve("/org/freedesktop/ScreenSaver");
  m_standIn.answers = false;
  CMainDlg window(nullptr);
  bool handled = false;
  QTimer::singleShot(0, &window, [&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCheckBox* box = window.GetCheckBox(1054);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(WaitFor([&] { return m_standIn.heldInhibits.size() == 1; }));
    // Still unanswered, the window answers the user: the tab changes.
    window.TabControl()->TabBar()->setFocus();
    QTest::keyClick(window.TabControl()->TabBar(), Qt::Key_Right);
    EXPECT_EQ(window.TabControl()->GetCurSel(), 1);
    handled = true;
    m_standIn.AnswerHeldInhibits(kCookie);
    // Whether the late cookie is in by now or comes after, clearing the
    // box hands it back.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !m_standIn.uninhibits.empty(); }));
    EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{kCookie});
    window.EndDialog(0);
  });
  window.DoModal();
  EXPECT_TRUE(handled);
}

}  // namespace

#include "screen_saver_test.moc"
