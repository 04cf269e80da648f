// The settings store on a throwaway folder: defaults, where sections land in
// the file, what survives a new store object, and what reads as unusable.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt/profile.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
  }
  void TearDown() override {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  }

  QString StoreFile() const { return folder_.filePath("Quillmar/Zentrovar.conf"); }

  // Puts a file in place as a user or another program might have left it.
  void WriteRawFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QByteArray ReadRawFile() const {
    QFile file(StoreFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir folder_;
};

TEST_F(ProfileTest, FirstStartGivesEveryDefault) {
  EXPECT_EQ(GetProfileInt("", "Mode", 0), 0);
  EXPECT_EQ(GetProfileInt("", "PosX", -123), -123);
  EXPECT_EQ(GetProfileInt("Search", "Count", 100000), 100000);
  EXPECT_EQ(GetProfileInt("Bench", "Loop", 5), 5);
  EXPECT_EQ(GetProfileString("Search", "StartValue", "2"), "2");
  EXPECT_EQ(GetProfileString("Search", "File", ""), "");
}

TEST_F(ProfileTest, TopLevelSectionSitsBesideSearchAndBench) {
  ASSERT_TRUE(WriteProfileInt("", "Mode", 1));
  ASSERT_TRUE(WriteProfileInt("Search", "Count", 777));
  ASSERT_TRUE(WriteProfileInt("Bench", "Count", 888));
  ASSERT_TRUE(WriteProfileString("Search", "StartValue", "12345"));

  // The same entry name in different sections stays apart.
  EXPECT_EQ(GetProfileInt("Search", "Count", 0), 777);
  EXPECT_EQ(GetProfileInt("Bench", "Count", 0), 888);
  EXPECT_EQ(GetProfileInt("", "Count", -1), -1);
  EXPECT_EQ(GetProfileInt("Search", "Mode", -1), -1);

  QSettings file(StoreFile(), QSettings::IniFormat);
  EXPECT_EQ(file.childKeys(), QStringList{"Mode"});
  QStringList groups = file.childGroups();
  groups.sort();
  EXPECT_EQ(groups, (QStringList{"Bench", "Search"}));
  const QByteArray raw = ReadRawFile();
  EXPECT_TRUE(raw.contains("[General]\nMode=1\n")) << raw.constData();
  EXPECT_TRUE(raw.contains("[Search]\nCount=777\nStartValue=12345\n")) << raw.constData();
  EXPECT_TRUE(raw.contains("[Bench]\nCount=888\n")) << raw.constData();
}

TEST_F(ProfileTest, ValuesSurviveANewStoreAndOverwrite) {
  const int numbers[] = {0, 1, -1, 2147483647, -2147483647 - 1, 100000};
  for (int n : numbers) {
    ASSERT_TRUE(WriteProfileInt("Bench", "CountC", n));
    EXPECT_EQ(GetProfileInt("Bench", "CountC", 42), n);
  }
  const QString texts[] = {"", "2", QString::fromUtf8("/tmp/素数 一覧,その2.log"), "a=b;c\\d",
                           QString(400, QChar('9'))};
  for (const QString& text : texts) {
    ASSERT_TRUE(WriteProfileString("Search", "File", text));
    EXPECT_EQ(GetProfileString("Search", "File", "default"), text);
  }
  // What a later run of the program finds on disk.
  EXPECT_TRUE(ReadRawFile().contains("CountC=100000"));
}

TEST_F(ProfileTest, StoredEmptyTextIsNotMissing) {
  ASSERT_TRUE(WriteProfileString("Search", "StartValue", ""));
  EXPECT_EQ(GetProfileString("Search", "StartValue", "2"), "");
}

struct UnusableCase {
  const char* stored;
  int expected;  // with a default of 55
};

TEST_F(ProfileTest, UnusableIntegersGiveTheDefault) {
  const UnusableCase cases[] = {
      {"abc", 55},         {"", 55},           {"12x", 55},          {"1.5", 55},
      {"0x10", 55},        {"1, 2", 55},       {"4294967296", 55},   {"-2147483649", 55},
      {"99999999999999999999", 55},            {"7", 7},             {"-7", -7},
      // A 32-bit word stored unsigned keeps its bits.
      {"4294967295", -1},  {"2147483648", -2147483647 - 1},
  };
  QByteArray text = "[Search]\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    text += "Entry" + QByteArray::number(qulonglong(i)) + "=" + cases[i].stored + "\n";
  }
  WriteRawFile(StoreFile(), text);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(GetProfileInt("Search", QString("Entry%1").arg(i), 55), cases[i].expected)
        << "stored " << cases[i].stored;
  }
}

TEST_F(ProfileTest, OrganizationAndSystemFilesAreNotConsulted) {
  WriteRawFile(folder_.filePath("Quillmar.conf"), "[General]\nMode=1\n[Search]\nFile=elsewhere\n");
  EXPECT_EQ(GetProfileInt("", "Mode", 0), 0);
  EXPECT_EQ(GetProfileString("Search", "File", "none"), "none");
}

TEST_F(ProfileTest, UnwritableStoreLosesWritesSilently) {
  // A plain file where the maker's folder belongs: nothing can be created.
  WriteRawFile(folder_.filePath("Quillmar"), "not a folder");
  EXPECT_FALSE(WriteProfileInt("", "Mode", 1));
  EXPECT_FALSE(WriteProfileString("Search", "File", "x.log"));
  EXPECT_EQ(GetProfileInt("", "Mode", 0), 0);
  EXPECT_EQ(GetProfileString("Search", "File", "none"), "none");
}

}  // namespace
