/*
 * Gives a case its own settings store in a temporary folder, a handler that records message boxes
 * and answers IDOK, and a host widget. TearDown undoes these in reverse order, so a page still
 * owned by the host can save its settings while the store is alive.
 */
#include "page_fixture.h"

#include <QLineEdit>
#include <QTest>

#include "platform/qt/dialog.h"
#include "platform/qt/profile.h"

void PageFixture::SetUp() {
  ASSERT_TRUE(m_store.isValid());
  m_profile = std::make_unique<CProfileStore>(m_store.filePath("Quillmar/Zentrovar.conf"));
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
  m_profile.reset();
}

void PageFixture::ClearSettings() { ClearProfile(); }

void PageFixture::Host(CDialog* page) {
  ASSERT_TRUE(page->Create(m_host.get()));
  page->show();
  m_host->show();
}

void PageFixture::Type(QLineEdit* edit, const QString& text) {
  bool typeable = true;
  // One character outside ASCII 0 to 9, as in "-1", sends the whole text through setText; an empty
  // text counts as typeable and just clears the edit.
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
