/*
 * Splits downloaded bytes into lines and finds element texts and the declared encoding in them.
 * One walker applies the line rule for both forms: SplitLines() copies each line out, while TLines
 * keeps the bytes once and stores only line ends. TLines::at() therefore derives a line's start
 * from the end before it.
 */
#include "ElementScanner.h"
#include "TextCodec.h"

#include <QFile>
#include <QRegularExpression>

namespace
{
// Line ends by the line rule: fn(end of the line's text) for each line of data[0, end).
template <class Fn> void forEachLineEnd(const QByteArray& data, qsizetype end, Fn fn)
{
    // Text after the last line end is a line too, but a closing line end adds no empty one:
    // "a\r\n\nb" gives "a", "", "b", and "a\n" gives just "a".
    qsizetype start = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = data.at(i);
        if (c == '\r' || c == '\n') {
            fn(start, i);
            if (c == '\r' && i + 1 < end && data.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < end)
        fn(start, end);
}

qsizetype endOfFile(const QByteArray& data)
{
    const qsizetype end = data.indexOf(char(26));
    return end < 0 ? data.size() : end;
}
} // namespace

QList<QByteArray> SplitLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    forEachLineEnd(data, endOfFile(data),
                   [&](qsizetype start, qsizetype end) { lines.append(data.mid(start, end - start)); });
    return lines;
}

bool ReadLines(const QString& path, QList<QByteArray>* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    *lines = SplitLines(data);
    return true;
}

TLines::TLines(const QByteArray& data)
{
    // Keeps every offset within quint32. Bytes past the limit are dropped here, whereas read()
    // refuses such a file.
    const qsizetype end = std::min(endOfFile(data), MaxFileSize);
    m_data = data.left(end);
    forEachLineEnd(m_data, m_data.size(), [&](qsizetype, qsizetype e) { m_end.append(quint32(e)); });
    m_end.squeeze();
}

bool TLines::read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileSize)
        return false;
    // Asks for one byte over the limit, so a file that grew after the size check is still refused.
    const QByteArray data = f.read(MaxFileSize + 1);
    if (f.error() != QFileDevice::NoError || data.size() > MaxFileSize)
        return false;
    *this = TLines(data);
    return true;
}

QByteArrayView TLines::at(qsizetype i) const
{
    // Needs 0 <= i < size(). In "a\r\nb" the ends are 1 and 4: at(1) finds CR LF at 1, starts at 3
    // and returns "b".
    qsizetype start = 0;
    if (i > 0) {
        const qsizetype prev = m_end.at(i - 1);
        const bool crlf = m_data.at(prev) == '\r' && prev + 1 < m_data.size() && m_data.at(prev + 1) == '\n';
        start = prev + (crlf ? 2 : 1);
    }
    return QByteArrayView(m_data.constData() + start, qsizetype(m_end.at(i)) - start);
}

QList<QByteArray> ScanElement(const QList<QByteArray>& lines, const QByteArray& tag, int& index)
{
    const auto element = ScanElementIn(lines, tag, index);
    QList<QByteArray> result;
    result.reserve(element.size());
    for (qsizetype k = 0; k < element.size(); ++k)
        result.append(element.at(k).toByteArray());
    return result;
}

namespace
{
template <class Source> QByteArray declaredEncoding(const Source& lines)
{
    static const QRegularExpression re(
        QStringLiteral("<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Only the first five lines are searched.
    const int n = int(std::min<qsizetype>(lines.size(), 5));
    for (int i = 0; i < n; ++i) {
        // a declaration stands at the top: a long line is looked at only in its start
        const QByteArrayView line =
            QByteArrayView(lines.at(i)).first(std::min<qsizetype>(lines.at(i).size(), 4096));
        // Latin-1 turns each byte into one character, so the match works before the encoding is
        // known.
        const auto m = re.match(QString::fromLatin1(line));
        if (m.hasMatch())
            return m.captured(1).toLatin1();
    }
    return {};
}
} // namespace

QByteArray DeclaredEncoding(const QList<QByteArray>& lines)
{
    return declaredEncoding(lines);
}

QByteArray DeclaredEncoding(const TLines& lines)
{
    return declaredEncoding(lines);
}

QString DecodeValue(const QByteArray& value, const QByteArray& declaredEncoding)
{
    return DecodeText(value, declaredEncoding);
}
