#pragma once
#include <QByteArray>
#include <QString>

// 8-bit encodings through the C library's iconv (Qt 6 knows only the Unicode ones
// and Latin-1). Names as iconv spells them: "ISO-8859-2", "WINDOWS-1250", "UTF-8".
// Undecodable bytes become U+FFFD; characters the target cannot hold become '?'.
QString DecodeText(const QByteArray& bytes, const QByteArray& encoding);
QByteArray EncodeText(const QString& text, const QByteArray& encoding);
bool IsKnownEncoding(const QByteArray& encoding);
