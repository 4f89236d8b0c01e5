/*
 * Chooses the folder a program writes in and fills the per-user one with its defaults.
 * WritableProgramFolder() tries the program folder first and calls SeedUserProgramFolder() only
 * when that is not writable.
 */
#include "OwnFolder.h"
#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString WritableProgramFolder(const QString& programFolder, const QString& name, const QStringList& seeds)
{
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString own = SeedUserProgramFolder(programFolder, name, seeds);
    return own.isEmpty() ? programFolder : own;
}

QString SeedUserProgramFolder(const QString& programFolder, const QString& name, const QStringList& seeds)
{
    const QString own = GetDataRoot() + QStringLiteral("/Quillbyte/Plenmark/") + name;
    if (!QDir().mkpath(own))
        return {};
    for (const QString& seed : seeds) {
        // "archive/" is only created, not filled from the program folder.
        if (seed.endsWith(u'/')) {
            QDir().mkpath(own + u'/' + seed);
            continue;
        }
        const QString target = own + u'/' + seed;
        const QString source = programFolder + u'/' + seed;
        // An existing target is kept, so repeated starts do not overwrite the user's changes; a
        // seed that is not installed is passed over.
        if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
            continue;
        // the installed file is read-only; the user's copy is theirs to change
        if (QFile::copy(source, target))
            QFile::setPermissions(target,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return own;
}

QString OwnProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath() needs the application object; before that the kernel's link to the
    // running executable gives the path.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}
