#include "platform/qt/profile.h"

#include <QCoreApplication>
#include <cstdint>

namespace {

// The settings object, opened on the section; "" stays at the top level.
std::unique_ptr<QSettings> OpenSection(const QString& section) {
  std::unique_ptr<QSettings> settings = OpenProfile();
  if (!section.isEmpty()) settings->beginGroup(section);
  return settings;
}

// Sends what was set to the file; false when it could not be written.
bool Flush(QSettings& settings) {
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace

std::unique_ptr<QSettings> OpenProfile() {
  auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                              QCoreApplication::organizationName(),
                                              QCoreApplication::applicationName());
  settings->setFallbacksEnabled(false);
  return settings;
}

int GetProfileInt(const QString& section, const QString& entry, int defaultValue) {
  const QVariant stored = OpenSection(section)->value(entry);
  if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray &&
      stored.typeId() != QMetaType::Int) {
    return defaultValue;  // missing, or a list or other value that is no single number
  }
  bool ok = false;
  const qlonglong value = stored.toString().toLongLong(&ok);
  if (!ok || value < INT32_MIN || value > UINT32_MAX) return defaultValue;
  // Values stored as unsigned 32-bit words keep their bits.
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

bool WriteProfileInt(const QString& section, const QString& entry, int value) {
  std::unique_ptr<QSettings> settings = OpenSection(section);
  if (!settings->isWritable()) return false;
  settings->setValue(entry, value);
  return Flush(*settings);
}

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
  const QVariant stored = OpenSection(section)->value(entry);
  if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray &&
      stored.typeId() != QMetaType::Int) {
    return defaultValue;
  }
  return stored.toString();
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
  std::unique_ptr<QSettings> settings = OpenSection(section);
  if (!settings->isWritable()) return false;
  settings->setValue(entry, value);
  return Flush(*settings);
}
