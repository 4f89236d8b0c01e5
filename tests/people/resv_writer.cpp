// Helper process of the workstation tests: books one resource through the save unit
// and prints how it ended ("saved", "overlap" or "failed").
//   resv_writer <location> <resource> <start date> <start time> <end date> <end time> [<go file>]
// With a go file it attaches, prints "ready" and saves only once that file exists, so
// that several writers start their saves together.
#include "DataBase.h"
#include "Reservations.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7)
        return 2;
    TmyDataBase db;
    // credentials through the environment, never the command line
    const QString user = qEnvironmentVariable("PLENMARK_DB_USER", QStringLiteral("SYSDBA"));
    const QString password = qEnvironmentVariable("PLENMARK_DB_PASSWORD", QStringLiteral("x"));
    if (!db.OpenDatabase(a[1], user, password))
        return 3;
    TReservationBook book(db);
    TReservationRecord rec;
    rec.IDDICSTUFF = a[2].toInt();
    rec.DATESINCE = a[3].toInt();
    rec.TIMESINCE = a[4].toInt();
    rec.DATETO = a[5].toInt();
    rec.TIMETO = a[6].toInt();
    rec.WHO = QStringLiteral("B");
    if (a.size() > 7) {
        std::printf("ready\n");
        std::fflush(stdout);
        while (!QFile::exists(a[7]))
            QThread::msleep(1); // a poll of the go file, not a wait for time
    }
    const TReservationSave r = book.Save(&rec);
    std::printf("%s\n", r == TReservationSave::Saved     ? "saved"
                        : r == TReservationSave::Overlap ? "overlap"
                                                         : "failed");
    return 0;
}
