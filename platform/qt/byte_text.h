// Bytes that should be UTF-8 (file names, settings values) as a QString and
// back, without loss: valid UTF-8 is decoded as usual, and every byte that is
// not part of a valid sequence becomes the lone surrogate U+DC00 + the byte
// (U+DC80 to U+DCFF), which valid UTF-8 never yields. Encoding turns those back into the bytes, so a name the
// file system holds in another encoding keeps its bytes through the program.
#pragma once

#include <QByteArray>
#include <QString>

QString TextFromBytes(const QByteArray& bytes);

// The bytes of text: UTF-8, with U+DC80 to U+DCFF standing alone as the
// bytes 0x80 to 0xFF; any other lone surrogate as U+FFFD.
QByteArray BytesFromText(const QString& text);
