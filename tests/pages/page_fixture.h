// What the page tests share: an empty settings store of its own for every
// case (a fresh folder, so that test processes running side by side never
// share one), the message boxes answered and recorded, a top-level window that holds the
// page as the main window does, and typing into the page's edits.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/qt/message_box.h"
#include "platform/qt/profile_store.h"

class CDialog;
class QLineEdit;

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Empties the settings store.
  static void ClearSettings();

  // Creates page inside the host window, as the main window does, and
  // shows both.
  void Host(CDialog* page);

  // Replaces the edit's text the way a user does: selects it all, then
  // types text key by key (digits-only edits let through digits alone);
  // text the keyboard cannot enter there is set directly.
  static void Type(QLineEdit* edit, const QString& text);

  // The texts of the message boxes shown since the case began (or the last
  // call), and then forgets them.
  std::vector<QString> TakeMessages();

  QTemporaryDir m_store;
  std::unique_ptr<CProfileStore> m_profile;
  std::unique_ptr<QWidget> m_host;
  std::vector<MessageBoxRequest> m_boxes;
};
