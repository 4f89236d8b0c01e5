// Helper process of the lock-folder test: creates each embedded database named on the
// command line in turn (a fresh process, so the engine starts with the folder the
// program chose) and prints, per file, "ok <FIREBIRD_LOCK>" or "refused <reason>".
#include "DbError.h"
#include "FbClient.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    for (const QString& file : files) {
        TDbConnection c;
        try {
            c.create(file, QStringLiteral("SYSDBA"), QStringLiteral("x"), 4096, false);
            c.detach();
            std::printf("ok %s\n", qgetenv("FIREBIRD_LOCK").constData());
        } catch (const TDbError& e) {
            std::printf("refused %s\n", e.message().toUtf8().constData());
        }
    }
    return 0;
}
