// Administrator's helper (scripts/office-server.sh): creates the organizer's database
// through the organizer's own creation logic and script, connected as the user who is
// to own it.
//   plk_createdb [--program-folder DIR]
// Standard input gives three lines: the location (host:/path or host/port:/path), the
// user and the password, so that the password stands neither on a command line nor in
// the environment of other processes. DIR holds data/fb_crtdb.dat (default: the
// folder above this program, as in the installed tree). Exit status 0 when the
// database was created, 1 when not (the reason on standard error), 2 on wrong use.
#include "DatabaseCreator.h"
#include "ErrorLog.h"
#include "SqlScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
    if (args.size() == 3 && args[1] == QLatin1String("--program-folder"))
        folder = args[2];
    else if (args.size() != 1) {
        std::fprintf(stderr, "usage: plk_createdb [--program-folder DIR]  (location, user and password "
                             "as three lines of standard input)\n");
        return 2;
    }
    QString values[3];
    for (QString& v : values) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            std::fprintf(stderr, "brak danych: oczekiwano lokalizacji, użytkownika i hasła\n");
            return 2;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        v = QString::fromStdString(line);
    }
    SetProgramFolder(QDir::cleanPath(folder));
    QStringList lines;
    const QString script = ScriptFilePath(QStringLiteral("fb_crtdb.dat"));
    if (!LoadScriptLines(script, &lines)) {
        std::fprintf(stderr, "nie można odczytać skryptu %s\n", qPrintable(script));
        return 1;
    }
    // The creator logs its failure into the data folder's error log: a folder of this
    // run's own, whose log is the message shown here.
    QTemporaryDir data;
    if (!data.isValid())
        return 1;
    qputenv("PLENMARK_DATA_ROOT", QFile::encodeName(data.path()));
    TDatabaseCreator creator;
    if (!creator.CreateDatabase(values[0], values[1], values[2], lines)) {
        QFile log(ErrorLogPath());
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        std::fprintf(stderr, "nie udało się utworzyć bazy danych: %s\n", text.trimmed().constData());
        return 1;
    }
    return 0;
}
