#pragma once
#include <QObject>
#include <QString>

#include "ArchiwizacjaLogic.h"

class QProcess;

// "Sprawdź kopię": runs doCheck.sh on a backup file without waiting for it; the
// script restores the backup into a scratch database of its own and compares it
// with what was recorded when the backup was made. No live database is touched.
class TBackupCheck : public QObject
{
    Q_OBJECT
public:
    explicit TBackupCheck(QObject* parent = nullptr);
    ~TBackupCheck() override;

    // The checks of the entries, as for a restore; the first that fails is returned.
    static TRefusal Check(const QString& backupFile, const QString& user, const QString& password,
                          const QString& folder);
    static QString ScriptName(); // "doCheck.sh"

    // false (and `error` set) when the script cannot start or a check still runs.
    bool start(const TScriptFolders& folders, const QString& user, const QString& password,
               const QString& backupFile, QString* error = nullptr);
    bool running() const;

signals:
    // good: the backup restored and every table matched. message: the verdict.
    void finished(bool good, const QString& message);

private:
    void done();
    QProcess* m_process = nullptr;
};
