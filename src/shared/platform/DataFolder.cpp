/*
 * Builds the data folder path from a root and a suffix and keeps it in g_cached until the suffix
 * is changed or the cache is reset; an empty g_cached means not computed yet.
 */
#include "DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace
{
QString g_suffix = QStringLiteral("/Quillbyte/Plenmark");
QString g_cached;
} // namespace

QString GetDataRoot()
{
    QString root = qEnvironmentVariable("PLENMARK_DATA_ROOT");
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/.local/share");
    // A root of "/" alone is kept; "/srv/data//" becomes "/srv/data".
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return root;
}

QString GetDataFolder()
{
    if (g_cached.isEmpty())
        g_cached = GetDataRoot() + g_suffix;
    return g_cached;
}

void SetDataFolderSuffix(const QString& suffix)
{
    QString s = suffix;
    s.replace(u'\\', u'/');
    if (!s.isEmpty() && !s.startsWith(u'/'))
        s.prepend(u'/');
    while (s.endsWith(u'/'))
        s.chop(1);
    g_suffix = s;
    // The cached path still ends in the old suffix.
    g_cached.clear();
}

void ResetDataFolderCache()
{
    g_cached.clear();
}
