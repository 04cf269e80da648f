// The settings store of a run: the settings file read once, at first use,
// kept in memory, and written once, when the store ends (or Save is
// called), and only when something changed. Opening a store per value made
// each write read and rewrite the whole file.
//
// One store is current at a time: the one made last that still lives. The
// profile operations (profile.h) work on it.
#pragma once

#include <QString>

#include "platform/qt/profile_text.h"

class CProfileStore {
 public:
  // The store of the file at path, made current.
  explicit CProfileStore(const QString& path);
  // Saves, then puts back the store that was current before.
  ~CProfileStore();
  CProfileStore(const CProfileStore&) = delete;
  CProfileStore& operator=(const CProfileStore&) = delete;

  // The user's file: <config folder>/<organization>/<application>.conf, for
  // the names of the application object.
  static QString UserFilePath();

  // The current store; null when none lives.
  static CProfileStore* Current();


  // True, with *value set, when the entry is stored.
  bool Read(const QString& section, const QString& entry, QString* value);

  // Keeps the value for the next Save. False, keeping nothing, when the
  // file could not be written (its folder cannot be made, the file or
  // folder is read-only, or what lies at the path is no settings file).
  bool Write(const QString& section, const QString& entry, const QString& value);

  // Forgets every entry; the file is emptied at the next Save.
  void Clear();

  // Writes the whole file at once (through a temporary file that replaces
  // it) when something changed since it was read or last saved. False when
  // that failed.
  bool Save();

 private:
  void Load();
  bool CanWrite() const;

  QString m_path;
  ProfileSections m_sections;
  bool m_loaded = false;
  bool m_changed = false;
  // Something that is no settings file lies at the path (a FIFO, a device,
  // a file far too large): not read, and not written over.
  bool m_foreign = false;
  CProfileStore* m_previous = nullptr;
};
