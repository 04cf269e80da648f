#include "page_fixture.h"

#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "platform/qt/dialog.h"
#include "platform/qt/profile.h"

void PageFixture::SetUp() {
  ASSERT_TRUE(m_store.isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
  SetMessageBoxHandler([this](const MessageBoxRequest& request) {
    m_boxes.push_back(request);
    return IDOK;
  });
  m_host = std::make_unique<QWidget>();
  m_host->resize(420, 560);
}

void PageFixture::TearDown() {
  m_host.reset();
  SetMessageBoxHandler({});
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void PageFixture::ClearSettings() {
  std::unique_ptr<QSettings> settings = OpenProfile();
  settings->clear();
  settings->sync();
}

void PageFixture::Host(CDialog* page) {
  ASSERT_TRUE(page->Create(m_host.get()));
  page->show();
  m_host->show();
}

void PageFixture::Type(QLineEdit* edit, const QString& text) {
  bool typeable = true;
  for (QChar c : text) typeable = typeable && c.isDigit() && c.unicode() < 0x80;
  if (!typeable) {
    edit->setText(text);
    return;
  }
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

std::vector<QString> PageFixture::TakeMessages() {
  std::vector<QString> texts;
  for (const MessageBoxRequest& box : m_boxes) texts.push_back(box.text);
  m_boxes.clear();
  return texts;
}
