// The settings file's text: "[section]" lines, each followed by its
// "entry=value" lines; the top level is the section "General". A value is
// the text after the first '=' to the end of its line, as it is: no quotes,
// no lists, its bytes kept (byte_text.h); only a backslash, a line feed and
// a carriage return are written as "\\", "\n" and "\r". Blank lines, lines
// beginning with ';' or '#' and lines without '=' are skipped, so comments
// are not kept.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Entries by section and entry name; the section "" is the top level.
using ProfileSections = QMap<QString, QMap<QString, QString>>;

ProfileSections ParseProfileText(const QByteArray& text);

// The top level first, as "[General]", then the other sections by name,
// each with its entries by name; sections without entries are left out.
QByteArray FormatProfileText(const ProfileSections& sections);
