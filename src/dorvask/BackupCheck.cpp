/*
 * Runs the checking script as a child process and reports its outcome through one signal. Unlike
 * StartScript, it keeps the process attached, because the exit code and output are needed. Both
 * ways a run can end, finishing or failing to launch, lead to done(), which clears m_process so
 * that another check can start.
 */
#include "BackupCheck.h"
#include "BackupVerdict.h"

#include "ErrorLog.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

TBackupCheck::TBackupCheck(QObject* parent) : QObject(parent) {}

TBackupCheck::~TBackupCheck()
{
    // Gives a running script up to 30 seconds to clean up before it is killed, so closing may
    // block that long.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // the script's trap removes its scratch database
        m_process->terminate();
        if (!m_process->waitForFinished(30000))
            m_process->kill();
    }
}

TRefusal TBackupCheck::Check(const QString& backupFile, const QString& user, const QString& password,
                             const QString& folder)
{
    // the same checks (and texts) as a restore from that file
    TRefusal r = CheckRestore({backupFile, user, password, QStringLiteral("x.fdb")}, folder);
    return r;
}

QString TBackupCheck::ScriptName()
{
    return QStringLiteral("doCheck.sh");
}

bool TBackupCheck::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool TBackupCheck::start(const TScriptFolders& folders, const QString& user, const QString& password,
                         const QString& backupFile, QString* error)
{
    if (running()) {
        if (error)
            *error = QStringLiteral("Sprawdzanie kopii już trwa.");
        return false;
    }
    const QString program = folders.scripts + u'/' + ScriptName();
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable()) {
        const QString notice =
            QStringLiteral("Nie można uruchomić skryptu %1: plik nie istnieje.").arg(program);
        WriteErrorLog(notice);
        if (error)
            *error = notice;
        return false;
    }
    delete m_process;
    m_process = new QProcess(this);
    m_process->setProgram(program);
    // the password only in the environment, never on a command line
    m_process->setArguments({user, QString(), backupFile});
    m_process->setWorkingDirectory(folders.work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    m_process->setProcessEnvironment(env);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Error output joins the same stream, so a failure message can become the verdict as well.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::finished, this, &TBackupCheck::done);
    // QProcess does not emit finished for a process that never started, so that case is passed on
    // here. Other errors are left to finished.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done();
    });
    m_process->start();
    // True means the launch was requested; a launch failure arrives later through the finished
    // signal with good false.
    return true;
}

void TBackupCheck::done()
{
    QProcess* p = m_process;
    if (!p)
        return;
    // A process that never started still reports a normal exit with code 0, hence the separate
    // error test.
    const bool good = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 &&
                      p->error() != QProcess::FailedToStart;
    // the verdict is the script's last line
    QString message = CheckVerdict(p->readAll());
    if (message.isEmpty())
        message = QStringLiteral("Nie udało się sprawdzić kopii (%1).").arg(p->errorString());
    // Deletion is deferred because this runs inside a signal of that very process. Clearing
    // m_process before emitting lets a receiver call start() straight away.
    p->deleteLater();
    m_process = nullptr;
    emit finished(good, message);
}
