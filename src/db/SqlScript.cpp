/*
 * Loads an enciphered script file, cuts its lines into statements and runs each in its own
 * transaction. ExecuteScriptLines takes lines as LoadScriptLines delivers them and leaves the
 * cutting to ScriptStatements; the first database error ends the run.
 */
#include "SqlScript.h"
#include "Crypt.h"
#include "FbClient.h"

#include <QCoreApplication>
#include <QFile>

namespace
{
QString g_programFolder;
}

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

QString ScriptFilePath(const QString& fileName)
{
    return ProgramFolder() + QStringLiteral("/data/") + fileName;
}

bool LoadScriptLines(const QString& path, QStringList* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray enciphered = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    const QString text = QString::fromUtf8(EncryptIt(enciphered, DefaultEncryptItKey()));
    QStringList out = text.split(u'\n');
    for (QString& l : out)
        if (l.endsWith(u'\r'))
            l.chop(1);
    *lines = out;
    return true;
}

QStringList ScriptStatements(const QStringList& lines)
{
    QStringList statements, statement;
    for (const QString& line : lines) {
        if (!line.contains(QStringLiteral("/*"))) {
            statement.append(line);
            continue;
        }
        QString sql = statement.join(u'\n');
        if (!sql.trimmed().isEmpty())
            statements.append(std::move(sql));
        statement.clear();
    }
    return statements;
}

bool ExecuteScriptLines(TDbConnection& db, TDbTransaction& tr, const QStringList& lines, int* step,
                        QString* message)
{
    // Moved on before each call, so it names the call that threw: a failing executeImmediate
    // leaves 6, a failing commit 7. On success *step and *message stay untouched.
    int reached = 0;
    try {
        for (const QString& sql : ScriptStatements(lines)) {
            reached = 4;
            if (tr.isActive())
                tr.rollback();
            reached = 5;
            tr.start();
            reached = 6;
            db.executeImmediate(tr, sql);
            reached = 7;
            tr.commit();
            reached = 8;
        }
    } catch (const TDbError& e) {
        tr.rollbackQuietly();
        if (step)
            *step = reached;
        if (message)
            *message = e.message();
        return false;
    }
    return true;
}
