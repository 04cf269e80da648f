// The settings store on a throwaway folder: defaults, where sections land in
// the file, what survives a new store object, what reads as unusable, and
// that the file is written once, at the end, with its values' bytes kept.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/qt/byte_text.h"
#include "platform/qt/profile.h"
#include "platform/qt/profile_store.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    store_ = std::make_unique<CProfileStore>(StoreFile());
  }
  void TearDown() override { store_.reset(); }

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
  std::unique_ptr<CProfileStore> store_;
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

  ASSERT_TRUE(SaveProfile());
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
  ASSERT_TRUE(SaveProfile());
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

// What lies at the path but is no settings file gives every default at
// once, as a missing file does, and is left as it is: a FIFO (its open
// would wait for a writer, and the window would never appear), /dev/zero
// through a symbolic link (its read never ends), a file far too large.
TEST_F(ProfileTest, WhatIsNoSettingsFileGivesTheDefaultsAndStays) {
  enum Kind { FIFO, LINK_TO_ZERO, HUGE_FILE };
  const QByteArray settings = "[General]\nMode=1\n[Search]\nCount=7\n";
  for (const Kind kind : {FIFO, LINK_TO_ZERO, HUGE_FILE}) {
    SCOPED_TRACE(kind);
    const QString path = folder_.filePath(QStringLiteral("special-%1.conf").arg(kind));
    const QByteArray name = QFile::encodeName(path);
    if (kind == FIFO) {
      ASSERT_EQ(mkfifo(name.constData(), 0600), 0);
    }
    if (kind == LINK_TO_ZERO) {
      ASSERT_EQ(symlink("/dev/zero", name.constData()), 0);
    }
    if (kind == HUGE_FILE) WriteRawFile(path, settings + QByteArray(2 << 20, '\n'));
    struct stat before;
    ASSERT_EQ(lstat(name.constData(), &before), 0);
    {
      CProfileStore special(path);
      EXPECT_EQ(GetProfileInt("", "Mode", 0), 0);
      EXPECT_EQ(GetProfileInt("Search", "Count", 100000), 100000);
      EXPECT_FALSE(WriteProfileInt("", "Mode", 1));
    }
    struct stat after;
    ASSERT_EQ(lstat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

struct TextCase {
  const char* stored;  // the bytes after "Entry="
  const char* read;    // what GetProfileString gives, as UTF-8
};

// A value is the text after '=' as it is: commas, quotes, semicolons and
// spaces are no syntax (Count=1,000 is no list), comments and stray lines
// are skipped.
TEST_F(ProfileTest, ValuesReadAsTheTextTheyAre) {
  const TextCase cases[] = {
      {"1,000", "1,000"},
      {"a, b, c", "a, b, c"},
      {"\"quoted\"", "\"quoted\""},
      {"x;y=z", "x;y=z"},
      {"@ByteArray(ab)", "@ByteArray(ab)"},
      {" padded ", " padded "},
      {"C:\\dir\\x", "C:\\dir\\x"},
      {"", ""},
  };
  QByteArray text = "; a comment\n# another\n[Search]\nno equals sign here\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    text += "Entry" + QByteArray::number(qulonglong(i)) + "=" + cases[i].stored + "\r\n";
  }
  WriteRawFile(StoreFile(), text);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(GetProfileString("Search", QString("Entry%1").arg(i), "?"),
              QString::fromUtf8(cases[i].read))
        << "stored " << cases[i].stored;
  }
  EXPECT_EQ(GetProfileInt("Search", "Entry0", 55), 55);  // "1,000" is no number
  EXPECT_EQ(GetProfileString("Search", "no equals sign here", "?"), "?");
}

// A file name in another encoding than UTF-8 keeps its bytes through a read,
// the program's own writes and the write at the end; so do texts with line
// breaks and backslashes.
TEST_F(ProfileTest, StoredBytesSurviveTheWriteAtTheEnd) {
  const QByteArray name = "/tmp/\xe9t\xe9-\xff.log";
  WriteRawFile(StoreFile(), "[Search]\nFile=" + name + "\n");
  const QString file = GetProfileString("Search", "File", "?");
  EXPECT_EQ(BytesFromText(file), name);
  const QString texts[] = {QStringLiteral("two\nlines\r\n"), QStringLiteral("back\\slash\\n")};
  ASSERT_TRUE(WriteProfileString("Search", "Multi", texts[0]));
  ASSERT_TRUE(WriteProfileString("Search", "Slash", texts[1]));
  ASSERT_TRUE(WriteProfileInt("Search", "Count", 5));
  store_.reset();  // the end of the run

  EXPECT_TRUE(ReadRawFile().contains("File=" + name + "\n")) << ReadRawFile().constData();
  CProfileStore later(StoreFile());
  EXPECT_EQ(BytesFromText(GetProfileString("Search", "File", "?")), name);
  EXPECT_EQ(GetProfileString("Search", "Multi", "?"), texts[0]);
  EXPECT_EQ(GetProfileString("Search", "Slash", "?"), texts[1]);
  EXPECT_EQ(GetProfileInt("Search", "Count", 0), 5);
}

// Writes stay in the store until its end, which writes the file once; a
// run that changed nothing leaves the file, comments and all, as it was.
TEST_F(ProfileTest, TheFileIsWrittenOnceAtTheEnd) {
  const QByteArray original = "; kept while nothing changes\n[Search]\nCount=7\nOther=x\n";
  WriteRawFile(StoreFile(), original);
  EXPECT_EQ(GetProfileInt("Search", "Count", 0), 7);
  ASSERT_TRUE(WriteProfileInt("Search", "Count", 7));  // the same value
  ASSERT_TRUE(SaveProfile());
  EXPECT_EQ(ReadRawFile(), original);

  for (int i = 0; i < 100; ++i) ASSERT_TRUE(WriteProfileInt("Bench", "Loop", i));
  ASSERT_TRUE(WriteProfileString("", "Note", "new"));
  EXPECT_EQ(ReadRawFile(), original) << "nothing is written before the end";
  store_.reset();
  const QByteArray written = ReadRawFile();
  EXPECT_TRUE(written.contains("[General]\nNote=new\n")) << written.constData();
  EXPECT_TRUE(written.contains("[Bench]\nLoop=99\n")) << written.constData();
  EXPECT_TRUE(written.contains("[Search]\nCount=7\nOther=x\n")) << written.constData();
}

}  // namespace
