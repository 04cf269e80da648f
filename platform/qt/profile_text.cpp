/*
 * Converts between the settings file's bytes and the map of sections. Parsing works line by line
 * and carries the current section along; formatting writes sections and entries in the map's
 * sorted order. Escape and Unescape are inverses for whatever Escape writes, and because Escape
 * leaves no raw line feed in a value, splitting at line feeds cannot cut one apart.
 */
#include "platform/qt/profile_text.h"

#include <QList>

#include "platform/qt/byte_text.h"

namespace {

const QString kTopLevelName = QStringLiteral("General");

// One pass from left to right, taking an escape's two characters together: a doubled backslash
// followed by n gives a backslash and an n, not a line feed. A lone backslash at the end is kept.
QByteArray Unescape(const QByteArray& raw) {
  QByteArray value;
  value.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (next == '\\' || next == 'n' || next == 'r') {
        value.append(next == 'n' ? '\n' : next == 'r' ? '\r' : '\\');
        ++i;
        continue;
      }
    }
    value.append(raw[i]);  // any other backslash stays as it is
  }
  return value;
}

QByteArray Escape(const QByteArray& value) {
  QByteArray raw;
  raw.reserve(value.size());
  for (char c : value) {
    if (c == '\\') {
      raw.append("\\\\");
    } else if (c == '\n') {
      raw.append("\\n");
    } else if (c == '\r') {
      raw.append("\\r");
    } else {
      raw.append(c);
    }
  }
  return raw;
}

void AppendSection(QByteArray* text, const QString& name, const QMap<QString, QString>& entries) {
  if (entries.isEmpty()) return;
  // A blank line separates sections but does not open the file.
  if (!text->isEmpty()) text->append('\n');
  text->append('[' + BytesFromText(name) + "]\n");
  for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
    text->append(BytesFromText(entry.key()) + '=' + Escape(BytesFromText(entry.value())) + '\n');
  }
}

}  // namespace

ProfileSections ParseProfileText(const QByteArray& text) {
  ProfileSections sections;
  QString section;
  for (QByteArray line : text.split('\n')) {
    // Drops the end of a CRLF line; a carriage return belonging to a value was written as an
    // escape and is not affected.
    if (line.endsWith('\r')) line.chop(1);
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')) continue;
    if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
      section = TextFromBytes(trimmed.mid(1, trimmed.size() - 2).trimmed());
      // The top level is kept under "", which is also where entries before the first section line
      // go.
      if (section == kTopLevelName) section.clear();
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QString entry = TextFromBytes(line.left(equals).trimmed());
    if (entry.isEmpty()) continue;
    // Taken from the untrimmed line, so "name = x" gives the entry "name" the value " x". When an
    // entry is repeated, the last one wins.
    sections[section][entry] = TextFromBytes(Unescape(line.mid(equals + 1)));
  }
  return sections;
}

QByteArray FormatProfileText(const ProfileSections& sections) {
  QByteArray text;
  AppendSection(&text, kTopLevelName, sections.value(QString()));
  for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
    // The top level was already written above, ahead of the sorted order.
    if (!section.key().isEmpty()) AppendSection(&text, section.key(), section.value());
  }
  return text;
}
