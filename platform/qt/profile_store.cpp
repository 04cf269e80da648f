#include "platform/qt/profile_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

CProfileStore* g_current = nullptr;

// A settings file holds some hundred bytes; one above this size is not one.
constexpr qint64 PROFILE_FILE_BYTES_MAX = 1 << 20;

}  // namespace

CProfileStore::CProfileStore(const QString& path) : m_path(path), m_previous(g_current) {
  g_current = this;
}

CProfileStore::~CProfileStore() {
  Save();
  if (g_current == this) g_current = m_previous;
}

QString CProfileStore::UserFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
         QCoreApplication::organizationName() + '/' + QCoreApplication::applicationName() +
         QStringLiteral(".conf");
}

CProfileStore* CProfileStore::Current() { return g_current; }

void CProfileStore::Load() {
  if (m_loaded) return;
  m_loaded = true;
  // Only a regular file of a settings file's size is read: the open of a
  // FIFO would wait for a writer, a device such as /dev/zero never ends.
  // Anything else at the path gives the defaults, as a missing file does,
  // and is left as it is.
  const QByteArray name = QFile::encodeName(m_path);
  const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status;
  QByteArray text;
  bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              status.st_size <= PROFILE_FILE_BYTES_MAX;
  m_foreign = !read;
  while (read && text.size() <= PROFILE_FILE_BYTES_MAX) {
    char block[4096];
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read = n == 0;
      break;
    }
    text.append(block, static_cast<qsizetype>(n));
  }
  close(fd);
  // A file that grew past the limit while it was read is no settings file.
  if (read && text.size() <= PROFILE_FILE_BYTES_MAX) {
    m_sections = ParseProfileText(text);
  } else {
    m_foreign = true;
  }
}

bool CProfileStore::Read(const QString& section, const QString& entry, QString* value) {
  Load();
  const auto found = m_sections.constFind(section);
  if (found == m_sections.cend()) return false;
  const auto stored = found->constFind(entry);
  if (stored == found->cend()) return false;
  *value = *stored;
  return true;
}

bool CProfileStore::CanWrite() const {
  if (m_foreign) return false;
  const QFileInfo file(m_path);
  const QString folder = file.absolutePath();
  if (!QDir().mkpath(folder)) return false;
  if (file.exists()) return file.isFile() && file.isWritable();
  return QFileInfo(folder).isWritable();
}

bool CProfileStore::Write(const QString& section, const QString& entry, const QString& value) {
  Load();
  if (!CanWrite()) return false;
  QMap<QString, QString>& entries = m_sections[section];
  const auto stored = entries.constFind(entry);
  // Writing the value already stored leaves m_changed alone, so it causes no save.
  if (stored == entries.cend() || *stored != value) {
    entries.insert(entry, value);
    m_changed = true;
  }
  return true;
}

void CProfileStore::Clear() {
  // Loading first keeps a later Read from bringing the file's old entries back.
  Load();
  m_changed = m_changed || !m_sections.isEmpty();
  m_sections.clear();
}

bool CProfileStore::Save() {
  if (!m_changed) return true;
  if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) return false;
  QSaveFile file(m_path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(FormatProfileText(m_sections));
  // commit also fails when the write before it failed, and the old file then stays in place.
  // m_changed remains set, so a later Save tries again.
  if (!file.commit()) return false;
  m_changed = false;
  return true;
}
