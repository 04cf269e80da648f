/*
 * Carries each settings operation to the current CProfileStore, which holds all values as text.
 * Integers are converted to and from decimal here, and a null current store is handled in every
 * operation.
 */
#include "platform/qt/profile.h"

#include <cstdint>

#include "platform/qt/profile_store.h"

int GetProfileInt(const QString& section, const QString& entry, int defaultValue) {
  CProfileStore* store = CProfileStore::Current();
  QString stored;
  if (store == nullptr || !store->Read(section, entry, &stored)) return defaultValue;
  bool ok = false;
  const qlonglong value = stored.toLongLong(&ok);
  // 4294967295 passes and reads back as -1; 4294967296 yields the default, as does text that is no
  // integer.
  if (!ok || value < INT32_MIN || value > UINT32_MAX) return defaultValue;
  // Values stored as unsigned 32-bit words keep their bits.
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

bool WriteProfileInt(const QString& section, const QString& entry, int value) {
  return WriteProfileString(section, entry, QString::number(value));
}

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
  CProfileStore* store = CProfileStore::Current();
  QString stored;
  // An entry stored as empty text is returned empty; the default stands in only for a missing one.
  if (store == nullptr || !store->Read(section, entry, &stored)) return defaultValue;
  return stored;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
  CProfileStore* store = CProfileStore::Current();
  return store != nullptr && store->Write(section, entry, value);
}

bool SaveProfile() {
  CProfileStore* store = CProfileStore::Current();
  // Without a store there is nothing to save, so this succeeds, whereas a write then reports
  // false.
  return store == nullptr || store->Save();
}

void ClearProfile() {
  if (CProfileStore* store = CProfileStore::Current()) store->Clear();
}
