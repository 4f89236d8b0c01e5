/*
 * Copies or moves a queue of files and folders, pairing each source with the destination at the
 * same position. Run() hands the pairs to runOne(), which settles the target path, copies, and for
 * a move then removes the source. Nothing is rolled back: items done before a failure stay done.
 * The queue also survives Run(), so Clear() must come before a new batch.
 */
#include "FileOperations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void TQBFileOperations::Clear()
{
    m_sources.clear();
    m_destinations.clear();
}

void TQBFileOperations::AddSource(const QString& path)
{
    m_sources << path;
}

void TQBFileOperations::AddDestination(const QString& path)
{
    m_destinations << path;
}

namespace
{
// Copies a file over an existing one (the shell operation runs silently, without asking).
bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy() refuses to overwrite, so the old file has to go first.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return false;
    return QFile::copy(from, to);
}

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries must be listed, or a move would delete them with the source without having
    // copied them. Folders are listed too, which keeps empty ones.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString target = to + u'/' + base.relativeFilePath(p);
        const QFileInfo fi(p);
        if (fi.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!copyFile(p, target)) {
            return false;
        }
    }
    return true;
}
} // namespace

int TQBFileOperations::runOne(const QString& source, const QString& destination)
{
    const QFileInfo src(source);
    if (!src.exists())
        return 1;
    // With source /a/x and an existing folder /b the target is /b/x; when /b does not exist, x is
    // copied as /b itself.
    QString target = destination;
    // A destination folder receives the source under its own name.
    if (QFileInfo(destination).isDir())
        target = destination + u'/' + src.fileName();
    const bool ok = src.isDir() ? copyTree(source, target) : copyFile(source, target);
    if (!ok)
        return 2;
    // The source is removed only after the whole copy succeeded. On code 3 the copy stays in
    // place.
    if (m_op == Move) {
        const bool removed = src.isDir() ? QDir(source).removeRecursively() : QFile::remove(source);
        if (!removed)
            return 3;
    }
    return 0;
}

int TQBFileOperations::Run()
{
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        const QString dest = i < m_destinations.size() ? m_destinations.at(i) : QString();
        if (dest.isEmpty())
            return 1; // nowhere to copy to
        const int r = runOne(m_sources.at(i), dest);
        if (r != 0)
            return r;
    }
    return 0;
}
