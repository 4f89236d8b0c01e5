#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// archiwum.dat: fixed 63-byte records, no header, no count.
//   0  1  length of the file name (0..20)     1 20 file name
//  21  1  length of the publication date     22 10 publication date
//  32  1  length of the spare text (0)       33 30 spare, unused
// Bytes past a text's length are zeros.
struct TArchiveEntry {
    QString fileName;
    QString publicationDate;
};

class TRateArchive
{
public:
    static constexpr int RecordSize = 63;
    static constexpr int Capacity = 5000;

    // Reads records up to the end of the file, as far as they are sound: a length
    // beyond its field is cut to the field, a truncated last record is dropped,
    // records beyond the capacity are ignored. A missing file is created empty.
    void Load(const QString& path);
    // Rewrites the whole file; false when it could not be written (the old file
    // then stays as it was).
    bool Save(const QString& path) const;

    // Appends an entry unless the last one already names this file (exact,
    // case-sensitive). When full, the oldest entry makes room. true when added.
    bool AddIfNew(const QString& fileName, const QString& publicationDate);

    const QList<TArchiveEntry>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    void clear() { m_entries.clear(); }

    static QByteArray EncodeRecord(const TArchiveEntry& e);
    static TArchiveEntry DecodeRecord(const QByteArray& record);

private:
    QList<TArchiveEntry> m_entries;
};
