#pragma once
// TQBExportToCSV writes a table of texts as a semicolon-separated sheet: every
// cell in double quotes, a quote inside it doubled and nothing else changed, cells
// joined by ";", each line ended by CR LF, in Windows-1250 without a byte-order mark.
// Characters Windows-1250 cannot hold are written as "?".
#include <QList>
#include <QString>
#include <QStringList>

class TQBExportToCSV
{
public:
    using Table = QList<QStringList>; // the title row first

    // Creates or overwrites the file. It is written beside the target and takes the
    // target's place only once complete: false when it cannot be created or written,
    // and TJobStopped when the user stops the running operation (a checkpoint per
    // row), both leaving the earlier file as it was, or no file.
    static bool Write(const Table& table, const QString& fileName);
    // One line as it goes to the file (without the line end), not yet encoded.
    static QString LineText(const QStringList& cells);

    // What the save dialog proposes: the page caption followed by ".csv".
    static QString ProposedFileName(const QString& pageCaption);

    // The fixed texts of the export.
    static QString DialogTitle() { return QStringLiteral("Eksportuj dane do arkusza .CSV"); }
    static QString DialogFilter() { return QStringLiteral("Arkusz .CSV (*.csv);;Wszystkie pliki (*.*)"); }
    static QString SuccessText() { return QStringLiteral("Eksport zakończony poprawnie"); }
    static QString FailureText() { return QStringLiteral("Nie udało się wyeksportować danych"); }
    static QString MessageTitle() { return QStringLiteral("Informacja"); }
};
