#pragma once
#include <QByteArray>
#include <QByteArrayView>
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

// The lines of one file without a copy of each: the file's bytes and where each
// line ends (4 bytes a line), so that a file of many short lines costs memory in
// proportion to its size. Lines are views into the bytes held here.
class TLines
{
public:
    // Larger files are refused: downloads are far smaller, and line ends are 32-bit.
    static constexpr qsizetype MaxFileSize = qsizetype(256) * 1024 * 1024;

    TLines() = default;
    explicit TLines(const QByteArray& data);
    // false when the file cannot be opened or read, or is larger than MaxFileSize
    bool read(const QString& path);

    qsizetype size() const { return m_end.size(); }
    bool isEmpty() const { return m_end.isEmpty(); }
    QByteArrayView at(qsizetype i) const;

private:
    QByteArray m_data; // the bytes before a Ctrl-Z
    QList<quint32> m_end;
};

// What ScanElement gathered: pieces of consecutive lines of `Source` (the rest of the
// opening line, whole lines, the part before the closing mark), kept as views into
// the source, so it costs the same for any number of lines. The source must outlive it.
template <class Source> class TElement
{
public:
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    QByteArrayView at(qsizetype k) const
    {
        if (k == 0)
            return m_head;
        if (k == m_count - 1)
            return m_tail;
        // a line between holds no closing mark: all of it, or what follows its opening mark
        const QByteArrayView line(m_source->at(m_first + k));
        const qsizetype p = line.indexOf(m_open);
        return p < 0 ? line : line.sliced(p + m_open.size());
    }
    QByteArrayView first() const { return m_head; }

    void add(qsizetype line, QByteArrayView piece)
    {
        if (m_count == 0) {
            m_first = line;
            m_head = piece;
        } else {
            m_tail = piece;
        }
        ++m_count;
    }
    TElement(const Source* source, const QByteArray& open) : m_source(source), m_open(open) {}

private:
    const Source* m_source;
    QByteArray m_open;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
    QByteArrayView m_head, m_tail;
};

// ScanElement: gathers the text of the element <tag>…</tag> starting at line
// `index`; `index` is left on the line that held the closing mark. Exact,
// case-sensitive marks; only the first opening and closing mark of a line count.
// Source is anything with size() and at(i) giving a line's bytes (TLines, TElement,
// a list of byte arrays).
template <class Source> TElement<Source> ScanElementIn(const Source& lines, QByteArrayView tag, int& index)
{
    const QByteArray open = '<' + tag.toByteArray() + '>';
    const QByteArray close = "</" + tag.toByteArray() + '>';
    TElement<Source> result(&lines, open);
    bool inside = false;
    if (index < 0)
        index = 0;
    while (index < lines.size()) {
        const QByteArrayView line(lines.at(index));
        const qsizetype p = line.indexOf(open); // 0-based, -1 when absent
        const qsizetype q = line.indexOf(close);
        if (p >= 0 && q >= 0) {
            const qsizetype from = p + open.size();
            result.add(index, q > from ? line.sliced(from, q - from) : QByteArrayView(""));
            return result;
        }
        if (p < 0 && q < 0 && inside)
            result.add(index, line);
        if (p >= 0 && q < 0) {
            result.add(index, line.sliced(p + open.size()));
            inside = true;
        }
        if (p < 0 && q >= 0) {
            result.add(index, line.first(q));
            return result;
        }
        ++index;
    }
    return result;
}

// The first text of the element scanned from line 0, empty when there is none.
template <class Source> QByteArray FirstText(const Source& lines, QByteArrayView tag)
{
    int i = 0;
    const auto r = ScanElementIn(lines, tag, i);
    return r.isEmpty() ? QByteArray() : r.first().toByteArray();
}

// The same over a list of byte arrays, with the pieces copied out.
QList<QByteArray> ScanElement(const QList<QByteArray>& lines, const QByteArray& tag, int& index);

// The encoding named by an XML declaration in the first lines (empty when none).
QByteArray DeclaredEncoding(const QList<QByteArray>& lines);
QByteArray DeclaredEncoding(const TLines& lines);
// Decodes a scanned value by the declared encoding, UTF-8 when there is none.
QString DecodeValue(const QByteArray& value, const QByteArray& declaredEncoding);
