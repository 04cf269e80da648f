/*
 * Keeps one settings file in memory between a lazy load and an explicit or final save. Read, Write
 * and Clear load the file first; Write and Clear then only alter the map and set m_changed, which
 * Save needs to touch the disk. Live stores form a chain through m_previous with g_current at its
 * head, so they are expected to end in the reverse order of their making.
 */
#include "platform/qt/profile_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

CProfileStore* g_current = nullptr;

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
  // Set before opening, so a file that is missing is not tried again and the store simply starts
  // empty.
  m_loaded = true;
  QFile file(m_path);
  if (file.open(QIODevice::ReadOnly)) m_sections = ParseProfileText(file.readAll());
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
  const QFileInfo file(m_path);
  const QString folder = file.absolutePath();
  // Asking creates the folder as a side effect; a file that does not exist yet needs only a
  // writable folder.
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
