#include "QBExportToCSV.h"

#include "TextCodec.h"

#include <QFile>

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
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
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
    for (const QStringList& row : table) {
        pending += LineText(row);
        pending += QStringLiteral("\r\n");
        if (pending.size() >= kBlock && !flush())
            return false;
    }
    if (!pending.isEmpty() && !flush())
        return false;
    if (!f.flush())
        return false;
    f.close();
    return f.error() == QFileDevice::NoError;
}

QString TQBExportToCSV::ProposedFileName(const QString& pageCaption)
{
    return pageCaption + QStringLiteral(".csv");
}
