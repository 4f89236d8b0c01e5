#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// The add-ons' line-oriented reader of downloaded files.
//
// A line ends at CR LF, at a lone CR or at a lone LF (files served with LF only
// must not collapse into one line); a byte 26 (Ctrl-Z) ends the file. Lines stay
// bytes: values are taken exactly as they stand between the tags.
QList<QByteArray> SplitLines(const QByteArray& data);
// false when the file cannot be opened or read
bool ReadLines(const QString& path, QList<QByteArray>* lines);

// ScanElement: gathers the text of the element <tag>…</tag> starting at line
// `index`; `index` is left on the line that held the closing mark. Exact,
// case-sensitive marks; only the first opening and closing mark of a line count.
QList<QByteArray> ScanElement(const QList<QByteArray>& lines, const QByteArray& tag, int& index);

// The encoding named by an XML declaration in the first lines (empty when none).
QByteArray DeclaredEncoding(const QList<QByteArray>& lines);
// Decodes a scanned value by the declared encoding, UTF-8 when there is none.
QString DecodeValue(const QByteArray& value, const QByteArray& declaredEncoding);
