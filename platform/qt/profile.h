// The settings store: integers and texts by section and entry, kept per user
// under the organization and application names of the application object
// (on Linux the file Quillmar/Zentrovar.conf in the XDG config folder).
// Section "" is the top level; any other section is a group of that name.
// Reads never fail: a missing or unusable value yields the caller's default.
// Writes to a store that cannot be written are lost without a message.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The store, with fallbacks to organization-wide and system files switched
// off so that only the program's own file counts.
std::unique_ptr<QSettings> OpenProfile();

// The stored 32-bit integer; defaultValue when the entry is missing or holds
// no integer in the signed or unsigned 32-bit range. An unsigned value above
// INT32_MAX reads back as the int with the same 32 bits.
int GetProfileInt(const QString& section, const QString& entry, int defaultValue);
// True when the value reached the store.
bool WriteProfileInt(const QString& section, const QString& entry, int value);

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue);
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
