#include "QBExportToCSV.h"

#include "LongOperation.h"
#include "TextCodec.h"

#include <QSaveFile>

QString TQBExportToCSV::LineText(const QStringList& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        line += u'"';
        // A quote inside a value is doubled, or a spreadsheet would end the cell there
        // and shift every cell after it.
        QString cell = cells.at(i);
        line += cell.replace(u'"', QStringLiteral("\"\""));
        line += u'"';
        if (i + 1 < cells.size())
            line += u';';
    }
    return line;
}

bool TQBExportToCSV::Write(const Table& table, const QString& fileName)
{
    // A spreadsheet may hold the earlier export open, and the user may stop a long one:
    // the new lines go to a file beside it, which is discarded unless written whole.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Lines are encoded and written in blocks: one converter call per line would
    // cost more than reading the list.
    constexpr qsizetype kBlock = 64 * 1024;
    QString pending;
    auto flush = [&]() {
        const QByteArray bytes = EncodeText(pending, "WINDOWS-1250");
        pending.clear();
        return f.write(bytes) == bytes.size();
    };
    qsizetype done = 0;
    for (const QStringList& row : table) {
        JobCheckpoint(); // the window answers between rows; stopped, the file is discarded
        if ((++done & 1023) == 0)
            JobProgress(done, table.size());
        pending += LineText(row);
        pending += QStringLiteral("\r\n");
        if (pending.size() >= kBlock && !flush())
            return false;
    }
    if (!pending.isEmpty() && !flush())
        return false;
    return f.commit();
}

QString TQBExportToCSV::ProposedFileName(const QString& pageCaption)
{
    return pageCaption + QStringLiteral(".csv");
}
