/*
 * Keeps file names and publication dates in order, oldest first, and stores them as fixed-size
 * records. Load and Save move the whole list between disk and memory, while AddIfNew changes
 * memory alone, so a new entry outlives the program only after Save. EncodeRecord and DecodeRecord
 * share the same field offsets and must change together.
 */
#include "RateArchive.h"

#include <QFile>
#include <QSaveFile>

namespace
{
// Cut to `size` bytes without splitting a character.
QByteArray fit(const QString& text, int size)
{
    QString t = text;
    QByteArray b = t.toUtf8();
    while (b.size() > size) {
        t.chop(1);
        b = t.toUtf8();
    }
    return b;
}

void putText(QByteArray& rec, int at, int size, const QString& text)
{
    const QByteArray b = fit(text, size);
    rec[at] = char(b.size());
    for (int i = 0; i < b.size(); ++i)
        rec[at + 1 + i] = b.at(i);
}

QString getText(const QByteArray& rec, int at, int size)
{
    // The length byte is read unsigned because char may be signed: 200 is then cut to 20 for a
    // 20-byte field instead of turning into a negative length.
    const int len = qMin(int(quint8(rec.at(at))), size);
    return QString::fromUtf8(rec.mid(at + 1, len));
}
} // namespace

QByteArray TRateArchive::EncodeRecord(const TArchiveEntry& e)
{
    QByteArray rec(RecordSize, '\0');
    putText(rec, 0, 20, e.fileName);
    putText(rec, 21, 10, e.publicationDate);
    rec[32] = 0;
    return rec;
}

TArchiveEntry TRateArchive::DecodeRecord(const QByteArray& record)
{
    return {getText(record, 0, 20), getText(record, 21, 10)};
}

void TRateArchive::Load(const QString& path)
{
    m_entries.clear();
    QFile f(path);
    if (!f.exists()) {
        if (f.open(QIODevice::WriteOnly))
            f.close();
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (m_entries.size() < Capacity) {
        const QByteArray rec = f.read(RecordSize);
        if (rec.size() < RecordSize)
            break;
        m_entries.append(DecodeRecord(rec));
    }
}

bool TRateArchive::Save(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const TArchiveEntry& e : m_entries)
        f.write(EncodeRecord(e));
    // QSaveFile remembers a failed write, so commit also reports errors from the loop, whose
    // results are not tested there.
    return f.commit();
}

bool TRateArchive::AddIfNew(const QString& fileName, const QString& publicationDate)
{
    if (!m_entries.isEmpty() && m_entries.last().fileName == fileName)
        return false;
    if (m_entries.size() >= Capacity)
        m_entries.removeFirst();
    // kept as the file will hold it: cut to the fields
    m_entries.append(DecodeRecord(EncodeRecord({fileName, publicationDate})));
    return true;
}
