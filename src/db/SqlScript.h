#pragma once
// The creation and upgrade scripts: enciphered text files in data/ beside the
// program. A line that holds "/*" ends the statement gathered so far, which then
// runs and commits in a transaction of its own; text after the last such line
// does not run.
#include <QString>
#include <QStringList>

class TDbConnection;
class TDbTransaction;

// The folder of the program file (where data/ lies). Tests point it at the build.
QString ProgramFolder();
void SetProgramFolder(const QString& folder); // empty restores the default
// <program folder>/data/<fileName>
QString ScriptFilePath(const QString& fileName);

// Reads the whole file, deciphers it (EncryptIt, the organizer's key) and splits it
// into lines. False when the file cannot be read.
bool LoadScriptLines(const QString& path, QStringList* lines);

// The statements of the lines as described above, in their order: each the lines
// gathered before a line that holds "/*", joined by line ends; blank ones left out.
QStringList ScriptStatements(const QStringList& lines);

// Runs the statements as described above in transaction tr. On a database error the
// open transaction is rolled back, *step holds the step reached (4 before ending the
// open transaction, 5 before starting, 6 before executing, 7 before committing,
// 8 after committing, 9 after clearing) and *message the server's text; the
// statements run before stay committed.
bool ExecuteScriptLines(TDbConnection& db, TDbTransaction& tr, const QStringList& lines, int* step,
                        QString* message);
