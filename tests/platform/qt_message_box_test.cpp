// Message boxes: caption, the icon rule, the texts of the string table, and
// the answers of a real box clicked through its buttons.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include "platform/qt/message_box.h"
#include "resources/string_table.h"

namespace {

// Records what the box would show and gives a fixed answer.
class MessageBoxSeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler holds this fixture's address, so it may only stay installed while the fixture
    // lives; TearDown puts an empty one in its place.
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
      // Copied, so that a test can still look at the request after AfxMessageBox has returned.
      shown_ = request;
      return answer_;
    });
  }
  // MessageBoxTest below needs real boxes, which appear only with no handler installed.
  void TearDown() override { SetMessageBoxHandler({}); }

  // Empty means that no box was asked for, which a default request could not tell apart.
  std::optional<MessageBoxRequest> shown_;
  int answer_ = IDOK;
};

TEST(AppTitleTest, IsTheProgramFileNameWithoutExtension) {
  EXPECT_EQ(AppTitle(), QString("platform_qt_tests"));
}

struct IconRuleCase {
  unsigned type;
  unsigned expected;
};

// A type of 0x2 must come back as 0x2, while MB_OK | 0x100 gains only the exclamation icon.
TEST_F(MessageBoxSeamTest, ExclamationIsAddedOnlyWhereNoIconIsNamed) {
  const IconRuleCase cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
      {MB_OK | MB_ICONHAND, MB_OK | MB_ICONHAND},
      {MB_OKCANCEL | MB_ICONASTERISK, MB_OKCANCEL | MB_ICONASTERISK},
      {MB_OK | MB_ICONEXCLAMATION, MB_OK | MB_ICONEXCLAMATION},
      // Other button sets are left as they are.
      {0x2, 0x2},
      {0x5, 0x5},
      {0x6, 0x6},
      {0x2 | 0x100, 0x2 | 0x100},
      // Bits beyond buttons and icon pass through beside the added icon.
      {MB_OK | 0x100, MB_OK | 0x100 | MB_ICONEXCLAMATION},
  };
  for (const IconRuleCase& c : cases) {
    // Without the reset, a call that showed nothing would be judged by the previous case's
    // request.
    shown_.reset();
    AfxMessageBox(QString("text"), c.type);
    ASSERT_TRUE(shown_.has_value());
    EXPECT_EQ(shown_->type, c.expected) << "type 0x" << std::hex << c.type;
    EXPECT_EQ(shown_->caption, AppTitle());
  }
}

TEST_F(MessageBoxSeamTest, StringNumberShowsTheTableText) {
  // Differs from the fixture's IDOK, so the check proves that the handler's answer is what the
  // caller gets.
  answer_ = IDCANCEL;
  EXPECT_EQ(AfxMessageBox(IDS_FILE_OPEN_FAILED), IDCANCEL);
  ASSERT_TRUE(shown_.has_value());
  EXPECT_EQ(shown_->text, QString::fromUtf8("ファイルを開けませんでした。"));
  EXPECT_EQ(shown_->type, MB_OK | MB_ICONEXCLAMATION);
}

// Clicks a button of the box once it is up, from inside its modal loop.
void ClickWhenShown(QMessageBox::StandardButton button, QString* caption, QMessageBox::Icon* icon,
                    QWidget** owner) {
  // AfxMessageBox blocks until the box is answered, so the click has to come from a timer served
  // by the box's own event loop. The lambda copies the pointers because this function returns
  // before the first tick; their targets must outlive the box.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Not up yet: the timer keeps running and looks again 5 ms later.
    if (!box || !box->isVisible()) return;
    // Stopped before the click, so that no further tick can act on a later box. The timer is in
    // the middle of its own signal, hence deleteLater.
    poll->stop();
    poll->deleteLater();
    *caption = box->windowTitle();
    *icon = box->icon();
    *owner = box->parentWidget();
    // Comes last because the click ends the box; its title, icon and parent are read before that.
    box->button(button)->click();
  });
  poll->start(5);
}

struct AnswerCase {
  unsigned type;
  // Must be a button that the type offers, since the box returns null for any other.
  QMessageBox::StandardButton click;
  int expected;
};

TEST(MessageBoxTest, RealBoxMapsButtonsAndShowsCaptionAndIcon) {
  const AnswerCase cases[] = {
      {MB_OK, QMessageBox::Ok, IDOK},
      {MB_OKCANCEL, QMessageBox::Ok, IDOK},
      {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
      {MB_YESNO, QMessageBox::Yes, IDYES},
      {MB_YESNO, QMessageBox::No, IDNO},
      {MB_YESNOCANCEL, QMessageBox::No, IDNO},
      {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
  };
  for (const AnswerCase& c : cases) {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
    // Has to be armed before the blocking call on the next line.
    ClickWhenShown(c.click, &caption, &icon, &owner);
    EXPECT_EQ(AfxMessageBox(QString("question"), c.type), c.expected) << "type " << c.type;
    EXPECT_EQ(caption, AppTitle());
    // No case names an icon, so each box carries the added exclamation, which Qt calls Warning.
    EXPECT_EQ(icon, QMessageBox::Warning);
  }
}

TEST(MessageBoxTest, BoxIsOwnedByTheActiveWindow) {
  QWidget window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QWidget* owner = nullptr;
  ClickWhenShown(QMessageBox::Ok, &caption, &icon, &owner);
  EXPECT_EQ(AfxMessageBox(QString("owned"), MB_OK | MB_ICONQUESTION), IDOK);
  EXPECT_EQ(owner, &window);
  // The type names its icon here, so the question mark stays and no exclamation replaces it.
  EXPECT_EQ(icon, QMessageBox::Question);
}

}  // namespace
