// Helper process of the shared-mode test: attaches to the embedded database named on
// the command line, allocates keys and inserts notes, then prints "ok <count>".
#include "DataBase.h"

#include <QCoreApplication>

#include <cstdio>

// Takes the database, the number of notes and their tag from the command line, attaches, and
// writes the notes one by one, each under a new key and in a transaction of its own. The exit code
// names the step that stopped the run: 2 for arguments, 3 for attaching, 4 for a key, 5 for an SQL
// error. The count is printed only after a full run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    TmyDataBase db;
    // credentials through the environment, never the command line
    const QString user = qEnvironmentVariable("PLENMARK_DB_USER", QStringLiteral("SYSDBA"));
    const QString password = qEnvironmentVariable("PLENMARK_DB_PASSWORD", QStringLiteral("x"));
    if (!db.OpenDatabase(a[1], user, password))
        return 3;
    // Text that is no number becomes 0, so the loop is skipped and "ok 0" is printed.
    const int count = a[2].toInt();
    const QString tag = a[3];
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const int key = db.GetKey(TKeyFamily::Notes);
        if (key < 0)
            return 4;
        try {
            // One transaction for each note, so an error leaves the notes committed earlier in
            // place.
            TTransactionGuard tr(db.DBFTransaction);
            db.DBFWorkingSQL.setSQL(db.statementTemplate(QStringLiteral("DBFUNotes"))->InsertSQL);
            db.DBFWorkingSQL.setInteger(QStringLiteral("IDNOTE"), key);
            db.DBFWorkingSQL.setInteger(QStringLiteral("IDPROJECT"), 1);
            db.DBFWorkingSQL.setInteger(QStringLiteral("IDDICNOTETYPE"), -1);
            // Dates are stored as year, month and day digits: 20240101 is 1 January 2024.
            db.DBFWorkingSQL.setInteger(QStringLiteral("NOTEDATE"), 20240101);
            db.DBFWorkingSQL.setString(QStringLiteral("NAME"), tag);
            db.DBFWorkingSQL.setString(QStringLiteral("BODY"), QString());
            db.DBFWorkingSQL.setString(QStringLiteral("DONE"), QStringLiteral("N"));
            db.DBFWorkingSQL.setInteger(QStringLiteral("ASSIGNEDTO"), 2);
            db.DBFWorkingSQL.execute();
            tr.commit();
            ++written;
        } catch (const TDbError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 5;
        }
    }
    std::printf("ok %d\n", written);
    return 0;
}
