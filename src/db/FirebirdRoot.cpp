/*
 * Chooses the two environment variables the embedded engine runs under: its root folder and its
 * lock folder. The root beside the program is taken only when the environment names none. The lock
 * folder is worked out from the database path with links resolved, checked for access, and
 * exported by PrepareLockFolder, which has to run before the engine starts. The first folder
 * chosen is remembered for the process, and a later database that needs another one is turned down
 * with a text for the user.
 */
#include "FirebirdRoot.h"
#include "DatabaseCreator.h"
#include "platform/DataFolder.h"
#include "platform/MachineStore.h"
#include "platform/OwnFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace
{
bool g_done = false;
} // namespace

void PrepareFirebirdRoot(const QString& programDir)
{
    if (qEnvironmentVariableIsSet("FIREBIRD") || programDir.isEmpty())
        return;
    const QString root = programDir + QStringLiteral("/firebird");
    if (QFileInfo::exists(root + QStringLiteral("/firebird.conf")))
        qputenv("FIREBIRD", QFile::encodeName(root));
}

void EnsureFirebirdRoot()
{
    if (g_done)
        return;
    g_done = true;
    // The first root found wins: once this call has set $FIREBIRD, the next one returns at its
    // first check.
    PrepareFirebirdRoot(OwnProgramFolder());
    // test programs live apart from the programs; they use the programs' root
    PrepareFirebirdRoot(qEnvironmentVariable("PLENMARK_BIN_DIR"));
}

QString FirebirdRootInUse()
{
    return qEnvironmentVariable("FIREBIRD");
}

namespace
{
// The folder the file lies in with its links resolved (the file itself may not
// exist yet, at creation).
QString CanonicalFolderOf(const QString& path)
{
    QFileInfo file(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    QString folder = file.absolutePath();
    // climb to the nearest folder that exists, so a file to be made in a new folder
    // is judged by where that folder will be
    QString rest;
    // With only /home/a existing, /home/a/new/sub/x.fdb starts at /home/a/new/sub; two rounds make
    // rest "/sub", then "/new/sub", and stop at /home/a. The size check ends the climb at the
    // root.
    while (!QFileInfo(folder).isDir() && folder.size() > 1) {
        rest.prepend(u'/' + QFileInfo(folder).fileName());
        folder = QFileInfo(folder).absolutePath();
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return (canonical.isEmpty() ? folder : canonical) + rest;
}

bool IsInside(const QString& path, const QString& folder)
{
    // The added slash keeps /home/anna2 from counting as inside /home/anna.
    return path == folder || path.startsWith(folder + u'/');
}

QString Unusable(const QString& folder)
{
    QFileInfo info(folder);
    // A folder that does not exist yet is no problem here: PrepareLockFolder runs this check first
    // and creates the user's own folder afterwards.
    if (!info.exists())
        return QString();
    if (!info.isDir())
        return QStringLiteral("Folder blokad bazy danych %1 nie jest folderem.").arg(folder);
    const QByteArray name = QFile::encodeName(folder);
    if (access(name.constData(), R_OK | W_OK | X_OK) != 0)
        return QStringLiteral("Brak dostępu do folderu blokad bazy danych %1 (należy do innego konta). "
                              "Na stanowisku kilku kont ten folder musi być wspólny dla grupy użytkowników "
                              "biura (zob. instrukcję); baza w folderze danych użytkownika używa folderu "
                              "blokad samego użytkownika.")
            .arg(folder);
    return QString();
}

QString g_lockInUse; // the folder this process's engine was started with

// A folder named in the environment before the first database was opened.
const QString& GivenLockFolder()
{
    // Read once and kept, because PrepareLockFolder later writes the same variable. Read afresh,
    // the folder set for the first database would pass for one given from outside and be applied
    // to every later database.
    static const QString given = [] {
        const QString v = qEnvironmentVariable("FIREBIRD_LOCK");
        return v.isEmpty() ? QString() : QDir::cleanPath(v);
    }();
    return given;
}
} // namespace

QString OwnLockFolder()
{
    return GetDataRoot() + QStringLiteral("/Quillbyte/firebird-lock");
}

QString SharedLockFolder()
{
    QFile conf(MachineStore::root() + QStringLiteral("/Quillbyte/Plenmark/firebird-lock.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        while (!conf.atEnd()) {
            const QString line = QString::fromUtf8(conf.readLine()).trimmed();
            if (line.startsWith(QLatin1String("SharedLockFolder="))) {
                const QString folder = line.mid(17).trimmed();
                // A relative path is passed over and the search goes on; the first absolute one is
                // used.
                if (folder.startsWith(u'/'))
                    return QDir::cleanPath(folder);
            }
        }
    }
    return QStringLiteral("/tmp/firebird");
}

QString LockFolderFor(const QString& location)
{
    const QString path = location.trimmed();
    if (path.isEmpty() || TDatabaseCreator::IsServerLocation(path))
        return QString();
    if (!GivenLockFolder().isEmpty())
        return GivenLockFolder();
    // Links are resolved on this side too, since CanonicalFolderOf resolves them in the file's
    // path; otherwise a data home reached through a link would never match.
    QString home = QFileInfo(GetDataRoot()).canonicalFilePath();
    if (home.isEmpty())
        home = GetDataRoot();
    return IsInside(CanonicalFolderOf(path), home) ? OwnLockFolder() : SharedLockFolder();
}

QString LockFolderProblem(const QString& location)
{
    const QString folder = LockFolderFor(location);
    if (folder.isEmpty())
        return QString();
    if (!g_lockInUse.isEmpty() && g_lockInUse != folder)
        return QStringLiteral(
                   "Ta baza danych używa innego folderu blokad (%1) niż baza otwarta wcześniej w tym "
                   "programie (%2). Uruchom program ponownie, aby ją otworzyć.")
            .arg(folder, g_lockInUse);
    return Unusable(folder);
}

QString PrepareLockFolder(const QString& location)
{
    const QString folder = LockFolderFor(location);
    if (folder.isEmpty())
        return QString();
    const QString problem = LockFolderProblem(location);
    if (!problem.isEmpty())
        return problem;
    // The check above has already established that this is the folder in use, so nothing is left
    // to set.
    if (!g_lockInUse.isEmpty())
        return QString();
    if (folder == OwnLockFolder() && !QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("Nie można utworzyć folderu blokad bazy danych %1.").arg(folder);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    g_lockInUse = folder;
    return QString();
}
