// The settings store: integers and texts by section and entry, kept per user
// in the file Quillmar/Zentrovar.conf of the XDG config folder (the
// organization and application names of the application object). Section ""
// is the top level; any other section is a group of that name. The
// operations work on the current CProfileStore (profile_store.h), which the
// program keeps for its whole run and writes once at its end.
// Reads never fail: a missing or unusable value, or no store, yields the
// caller's default. Writes to a store that cannot be written are lost
// without a message.
#pragma once

#include <QString>

// The stored 32-bit integer; defaultValue when the entry is missing or holds
// no integer in the signed or unsigned 32-bit range. An unsigned value above
// INT32_MAX reads back as the int with the same 32 bits.
int GetProfileInt(const QString& section, const QString& entry, int defaultValue);
// True when the value reached the store.
bool WriteProfileInt(const QString& section, const QString& entry, int value);

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue);
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

// Writes the current store's changes to its file now rather than at its
// end; true when there was nothing to write or it was written.
bool SaveProfile();

// Forgets every entry of the current store.
void ClearProfile();
